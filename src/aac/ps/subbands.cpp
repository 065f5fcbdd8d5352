// ISO/IEC 14496-3, 8.6.4.5.2 and 8.6.4.6.1.
#include "aac/ps/subbands.h"

#include <span>

namespace vemo::aac::ps {
namespace {

// One output of the hybrid filters: the QMF band it was split from, the parameter band that steers
// it and its centre frequency. The position in the table is the sub-band number.
struct HybridSubband {
  uint8_t qmf_band;
  uint8_t band;
  int16_t centre;  // in 24ths of a QMF band
  bool is_mirrored = false;
};

// The edges divide the QMF bands that are not split among the highest parameter bands.
// clang-format off
constexpr HybridSubband hybrid_20[] = {
    {0,1,-9,true}, {0,0,-3,true}, {0,0,3}, {0,1,9}, {0,2,15}, {0,3,21},
    {1,4,30}, {1,5,42}, {2,6,54}, {2,7,66},
};
// The first edge is also the number of split QMF bands. These 13 edges make 12 groups, which take
// parameter bands 8 to 19; the table above covers 0 to 7.
constexpr uint8_t qmf_edges_20[] = {3, 4, 5, 6, 7, 8, 9, 11, 14, 18, 23, 35, 64};

constexpr HybridSubband hybrid_34[] = {
    {0,0,2}, {0,1,6}, {0,2,10}, {0,3,14}, {0,4,18}, {0,5,22},
    {0,6,26}, {0,6,30}, {0,7,34}, {0,2,-10,true}, {0,1,-6,true}, {0,0,-2,true},
    {1,10,51,true}, {1,10,57,true}, {1,4,15}, {1,5,21}, {1,6,27}, {1,7,33},
    {1,8,39}, {1,9,45}, {2,10,54}, {2,11,66}, {2,12,78}, {2,9,42},
    {3,14,102}, {3,11,66}, {3,12,78}, {3,13,90}, {4,14,102}, {4,15,114},
    {4,16,126}, {4,13,90},
};
// 18 groups, for parameter bands 16 to 33. Band 16 is shared with a hybrid sub-band of QMF band 4.
constexpr uint8_t qmf_edges_34[] = {5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 24, 27, 30, 33, 37, 41, 64};
// clang-format on

constexpr double input_fraction = 0.39;
constexpr double link_fractions[all_pass_links] = {0.43, 0.75, 0.347};
constexpr double zaacd_tbl_ap_link_decay[all_pass_links] = {0.65143905753106, 0.56471812200776,
                                                            0.48954165955695};

// Sets the all-pass coefficients of one sub-band. The angles grow in proportion to `centre`, as
// those of a fractional delay do. Gains must stay below 1 to fit Q31, so `decay` may not exceed 1.
constexpr void design_all_pass(AllPassFilter& filter, int subband, double centre, double decay) {
  const auto rotation = [&](double fraction) {
    const Complex<int32_t> value = sbr::phasor(-fraction * centre, 30);
    return Sample{value.re, value.im};
  };
  filter.input_rotation.set(subband, rotation(input_fraction));
  for (int i = 0; i < all_pass_links; ++i) {
    filter.links[i].rotation.set(subband, rotation(link_fractions[i]));
    filter.links[i].gain[subband] = table_math::to_fixed(zaacd_tbl_ap_link_decay[i] * decay, 31);
  }
}

constexpr Layout make_layout(int bands, int phase_bands, std::span<const HybridSubband> hybrid,
                             std::span<const uint8_t> edges) {
  Layout layout{};
  layout.bands = bands;
  layout.phase_bands = phase_bands;
  layout.split_bands = edges[0];
  layout.hybrid_subbands = static_cast<int>(hybrid.size());
  for (int i = 0; i < layout.hybrid_subbands; ++i) {
    layout.qmf_band_of[i] = hybrid[i].qmf_band;
    layout.band_of[i] = hybrid[i].band;
    layout.is_mirrored[i] = hybrid[i].is_mirrored;
    design_all_pass(layout.all_pass, i, hybrid[i].centre / 24.0, 1);
  }
  const int groups = static_cast<int>(edges.size()) - 1;
  for (int group = 0; group < groups; ++group) {
    for (int k = edges[group]; k < edges[group + 1]; ++k) {
      // Relies on split_bands and hybrid_subbands being set above. With 20 bands, QMF band 3
      // becomes sub-band 10 + 3 - 3 = 10.
      const int i = layout.subband_of(k);
      layout.qmf_band_of[i] = k;
      layout.band_of[i] = bands - groups + group;
      // Higher bands have no room in the filter's arrays: with 34 bands, QMF band 22 is sub-band
      // 49, the last of 50. The decay falls from 1 at the first unsplit band to 0.05 at band 22
      // with 20 bands, or 0.15 with 34, so it stays positive.
      if (k < all_pass_qmf_bands)
        design_all_pass(layout.all_pass, i, k + 0.5, 1 - 0.05 * (k - layout.split_bands));
    }
  }
  return layout;
}

}  // namespace

// Built at compile time, so both are ready before any dynamic initialisation. Users tell them
// apart by address.
constinit const Layout layout_20 = make_layout(20, 11, hybrid_20, qmf_edges_20);
constinit const Layout layout_34 = make_layout(max_bands, max_phase_bands, hybrid_34, qmf_edges_34);

}  // namespace vemo::aac::ps
