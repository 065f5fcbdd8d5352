/*
 * Splits the lowest QMF bands into narrower sub-bands with 13-tap complex filters, and later adds
 * the sub-bands up again. hybrid_analysis moves the history of each split band on by a frame,
 * picks the split for 20 or 34 parameter bands, and copies the remaining QMF bands unsplit behind
 * the results. zaacd_ps_hybrid_synthesis needs no filter, since the outputs for a band sum to its
 * delayed input.
 */
#include "aac/ps/hybrid.h"

namespace vemo::aac::ps {
namespace {

constexpr int centre_tap = hybrid_taps / 2;

// The taps up to the centre; the others mirror them.
using Prototype = std::array<double, centre_tap + 1>;

// The centre tap is 1 over the number of outputs. In the sum of all outputs only taps at multiples
// of that number from the centre survive, so the sum is the centre sample: 8 * 0.125 = 1. With
// four outputs the taps 4 away from the centre would survive too, but they are 0 in wide_4.
constexpr Prototype narrow_8 = {0.00746082949812,
                                0.02270420949825,
                                0.04546865930473,
                                0.07266113929591,
                                0.09885108575264,
                                0.11793710567217,
                                0.125};
constexpr Prototype wide_12 = {0.04081179924692, 0.03812810994926, 0.05144908135699, 0.06399831151592,
                               0.07428313801106, 0.08100347892914, 0.08333333333333};
constexpr Prototype wide_8 = {0.01565675600122,
                              0.03752716391991,
                              0.05417891378782,
                              0.08417044116767,
                              0.10307344158036,
                              0.12222452249753,
                              0.125};
constexpr Prototype wide_4 = {-0.05908211155639, -0.04871498374946, 0,   0.07778723915851,
                              0.16486303567403,  0.23279856662996,  0.25};

// Tap 9 reads entry 12 - 9 = 3, and tap 6 is the centre itself.
constexpr double tap_of(const Prototype& prototype, int tap) {
  return prototype[std::min(tap, hybrid_taps - 1 - tap)];
}

// The filter of output 0. A DFT shifts it to the others.
using Filter = Row<hybrid_taps>;

constexpr Filter first_filter(const Prototype& prototype, double outputs, int fraction_bits) {
  return sbr::make_row<hybrid_taps>([&](int tap) {
    return sbr::phasor((tap - centre_tap) / outputs, fraction_bits, tap_of(prototype, tap));
  });
}

// Products lose 32 bits, and the transform of eight points one more.
constexpr Filter filter_20_8 = first_filter(narrow_8, 8, 33);
constexpr Filter filter_34_8 = first_filter(wide_8, 8, 33);
constexpr Filter filter_34_4 = first_filter(wide_4, 4, 32);

// In all filters `x` is the oldest of the 13 samples.
template <int Outputs>
VEMO_INLINE std::array<Sample, Outputs> fold(const Filter& filter, const Sample* x) {
  std::array<Sample, Outputs> folded{};
  for (int age = 0; age < hybrid_taps; ++age) {
    // The DFT factors repeat after `Outputs` taps, so taps that far apart can be added before the
    // transform. With eight outputs, ages 0 and 8 both go to entry 6; the centre, age 6, goes to
    // entry 0.
    Sample& sum = folded[(centre_tap - age) & (Outputs - 1)];
    sum = sum + x[hybrid_taps - 1 - age] * filter[age];
  }
  return folded;
}

std::array<Sample, 4> zaacd_ps_fft4(const Sample* x, int stride) {
  return dft4(x[0], x[stride], x[2 * stride], x[3 * stride]);
}

std::array<Sample, 4> split_in_4(const Sample* x) { return zaacd_ps_fft4(fold<4>(filter_34_4, x).data(), 1); }

// The even and the odd entries are transformed apart, and half_dft8 joins the two halves.
std::array<Sample, 8> split_in_8(const Filter& filter, const Sample* x) {
  const std::array<Sample, 8> folded = fold<8>(filter, x);
  return half_dft8(zaacd_ps_fft4(&folded[0], 2), zaacd_ps_fft4(&folded[1], 2));
}

// A real half-band filter.
std::array<Sample, 2> split_in_2(const Sample* x) {
  // The filter is symmetric, so two samples share each multiplication. Apart from the centre, only
  // odd taps are not zero. A product with a Q31 factor loses 32 bits, and the shift by 1 below
  // makes up for the missing one.
  const auto pair = [&](int tap, Wrapping q31) { return (x[tap] + x[hybrid_taps - 1 - tap]) * q31; };
  const Sample odd_taps =
      (pair(1, 40791168) + pair(3, table_math::to_fixed(-0.07293139167538, 31)) + pair(5, 657057536)) << 1;
  const Sample centre = x[centre_tap] >> 1;
  return {centre + odd_taps, centre - odd_taps};
}

template <size_t Count>
void put(SubbandSlot& slot, int first, const std::array<Sample, Count>& samples) {
  for (size_t i = 0; i < Count; ++i) slot.set(first + i, samples[i]);
}

// Eight outputs become six sub-bands, as 2 and 5 are added, and 3 and 4. With two each from the
// next two QMF bands that makes ten.
void split_for_20_bands(const HybridInputs& inputs, SubbandSlot* subbands) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    const auto a = split_in_8(filter_20_8, &inputs[0][slot]);
    const auto b = split_in_2(&inputs[1][slot]);
    const auto c = split_in_2(&inputs[2][slot]);
    put(subbands[slot], 0,
        std::array{a[6], a[7], a[0], a[1], a[2] + a[5], a[3] + a[4], b[1], b[0], c[0], c[1]});
  }
}

// The sub-bands are 12 from the first QMF band, 8 from the second and 4 from each of the next
// three, 32 in all.
void split_for_34_bands(const HybridInputs& inputs, SubbandSlot* subbands) {
  kernel::zaacd_taf_12(inputs[0], subbands);
  for (int slot = 0; slot < frame_slots; ++slot) {
    put(subbands[slot], 12, split_in_8(filter_34_8, &inputs[1][slot]));
    for (int i = 0; i < 3; ++i) put(subbands[slot], 20 + 4 * i, split_in_4(&inputs[2 + i][slot]));
  }
}

}  // namespace

constinit const std::array<Row<12>, hybrid_taps> zaacd_tbl_cos_12chl =
    table_math::make_table<hybrid_taps>([](int tap) {
      return sbr::make_row<12>(
          [&](int output) { return sbr::phasor((2 * output + 1) * (tap - centre_tap) / 12.0, 30); });
    });

constinit const std::array<int32_t, hybrid_taps> prototype_12 = table_math::make_table<hybrid_taps>(
    [](int tap) { return table_math::to_fixed(tap_of(wide_12, tap), 31); });

void hybrid_analysis(const Layout& layout, const QmfMatrix& matrix, HybridInputs& inputs,
                     SubbandSlot* subbands) {
  // The carried rows are read again, so that no gap opens after a frame that was only upsampled.
  constexpr int older = hybrid_taps - 1 - sbr::carried_slots;
  // All bands are kept up to date, even those that the split for 20 bands doesn't read, so that a
  // change to 34 bands finds their history.
  for (int band = 0; band < max_split_bands; ++band) {
    HybridInput& input = inputs[band];
    // These samples must move to the front before the loop below overwrites their old places.
    std::copy_n(&input[frame_slots], older, input.begin());
    for (size_t row = 0; row < matrix.size(); ++row) input[older + row] = matrix[row][band];
  }
  (layout.bands == max_bands ? split_for_34_bands : split_for_20_bands)(inputs, subbands);
  for (int slot = 0; slot < frame_slots; ++slot) {
    subbands[slot].copy(layout.hybrid_subbands, matrix[sbr::output_offset + slot], layout.split_bands,
                        qmf_bands - layout.split_bands);
    // The kernels take multiples of four sub-bands and can read past the last one, which therefore
    // needs a defined value.
    subbands[slot].set(layout.subbands(), {0, 0});
  }
}

void zaacd_ps_hybrid_synthesis(const Layout& layout, const SubbandSlot* subbands, QmfMatrix& matrix) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    sbr::QmfSlot& row = matrix[sbr::output_offset + slot];
    for (int band = 0, i = 0; band < layout.split_bands; ++band) {
      Sample sum = {0, 0};
      // `i` runs on from one QMF band to the next, so qmf_band_of must ascend, and its entry after
      // the last split sub-band must differ from the last split band, or the sum would take in too
      // much.
      for (; layout.qmf_band_of[i] == band; ++i) sum = sum + subbands[slot][i];
      row.set(band, sum);
    }
    row.copy(layout.split_bands, subbands[slot], layout.hybrid_subbands, qmf_bands - layout.split_bands);
  }
}

}  // namespace vemo::aac::ps
