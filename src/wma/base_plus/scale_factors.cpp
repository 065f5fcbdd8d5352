/*
 * Lays out the bands of the scale factors and decodes those of an exclusive tile. Edges in Hz
 * become bins of a whole frame, which are then shrunk to the size of a subframe. A Reader serves
 * one tile: it sets the tile's bands first, then takes the channel groups in turn, and each
 * channel's values are read, copied from the group's first channel or carried over. What it stores
 * stays with the channel, along with the subframe size, so that a later tile can resample it as a
 * prediction.
 */
#include "wma/base_plus/scale_factors.h"

#include <bitset>
#include <numeric>

#include "wma/base_plus/state.h"
#include "wma/pro/mask_tables.h"

namespace vemo::wma::base_plus {
namespace {

// Stored values are held within this on both sides, so the difference of two is at most 1 << 21
// and cannot overflow.
constexpr int32_t largest_scale_factor = 1 << 20;  // far beyond any step

// The core's band edges in Hz, with the topmost bands cut into so many parts each.
template <size_t Count>
consteval auto subdivided(std::initializer_list<uint32_t> top_parts) {
  std::array<uint32_t, Count> edges{};
  auto next = std::copy_n(zwmad_tbl_bark_hz_v3.begin(), max_bands - top_parts.size(), edges.begin());
  for (size_t band = max_bands - top_parts.size(); const uint32_t parts : top_parts) {
    // The table holds upper edges, so a band's lower edge is the entry before it.
    const uint32_t low = zwmad_tbl_bark_hz_v3[band - 1];
    const uint32_t high = zwmad_tbl_bark_hz_v3[band++];
    // The last part ends exactly at the upper edge, whatever the division drops: 1000 to 1100 in 3
    // parts gives 1033, 1066 and 1100.
    for (uint32_t i = 1; i <= parts; ++i) *next++ = i == parts ? high : low + i * ((high - low) / parts);
  }
  return edges;
}

constexpr auto zwmadp_tbl_g_rgi_sf_freq_inf = subdivided<MAX_SF_BANDS_TBL[0]>({});
// The parts have to add up to the array's size: 28 bands less the 5 that are cut, plus 2 + 3 + 4 +
// 8 + 14 = 31 parts, make 54.
constexpr auto zwmadp_tbl_g_rgi_sf_freq_1600 = subdivided<MAX_SF_BANDS_TBL[1]>({2, 3, 4, 8, 14});
constexpr auto zwmadp_tbl_g_rgi_sf_freq_800 = subdivided<MAX_SF_BANDS_TBL[2]>({2, 3, 4, 6, 9, 16, 28});
constexpr auto zwmadp_tbl_g_rgi_sf_freq_400 =
    subdivided<MAX_SF_BANDS_TBL[3]>({2, 2, 3, 4, 6, 8, 12, 19, 32, 56});

// An edge that is not above the last one is dropped, so edges rise strictly and no band is empty.
// The count can thus be lower than that of the frequency table.
void add_edge(SfBands& bands, int edge) {
  if (edge > bands.edges[bands.count]) bands.edges[++bands.count] = edge;
}

struct Triple {
  int run;
  int level;  // with its sign
};

Triple zwmadp_get_nxt_sf_run_dec(const RunLevelCode& code, EscapeWidths widths, BitInput& bits) {
  const int symbol = zwmad_huff_dec_get(code.tree, bits);
  // An end has no sign bit. Its run leads past a span of up to max_sf_bands values, which stops
  // the loop in add_run_levels.
  if (symbol == pro::end_symbol) return {max_sf_bands, 0};
  const bool is_escape = symbol == pro::escape_symbol;
  // The escaped level is sent before the escaped run, so these two reads cannot be swapped.
  const int level = is_escape ? bits.number(widths.level) : code.levels[symbol - pro::first_pair_symbol];
  const int run = is_escape ? bits.number(widths.run) : code.runs[symbol - pro::first_pair_symbol];
  return {run, bits.flag() ? level : -level};
}

// The scale factors of one tile.
class Reader {
 public:
  explicit Reader(pro::zwmadp_plus_state& plus)
      : plus_(plus), bp_(*plus.bp), params_(bp_.header.exclusive), bands_(bp_.sf_bands), bits_(plus.bits) {
    // Comes before any group is read, since the number of bands bounds what is read. It writes
    // through `bands_` into the state, where the scaling of the tile finds the bands.
    zwmadp_bp_init_sf_bands();
  }

  void read_group(const pro::zwmadp_ch_grp& group) {
    // A group of one channel sends no flag.
    const bool is_shared = group.count == 1 || bits_.flag();
    const ScaleFactors* lead = nullptr;
    for (const int c : plus_.audio.subframe.channels()) {
      if (!group.has(c)) continue;
      ScaleFactors& own = bp_.channels[c].scale_factors;
      if (is_shared && lead) {
        // The copy takes the size and the valid flag too, so this channel can be predicted from it
        // later.
        own = *lead;
      } else if (is_shared || bits_.flag()) {
        store(zwmadp_bp_dec_sf_run(own, lead), own);
        own.bp_sf_valid = true;
      } else {
        // Nothing is sent: the channel's earlier values are fitted to the present bands. Without
        // any, all are zero, which puts each band at the channel's top_db.
        store(own.bp_sf_valid ? resampled(own) : SfValues(), own);
      }
      if (!lead) lead = &own;
    }
  }

 private:
  SfBands bands_at(int sfrm_size) const {
    return zwmadp_base_plus_get_sf_idx(bp_.sf_band_tables[params_.sf_table_idx],
                                       plus_.audio.stream.level_of(sfrm_size));
  }

  void zwmadp_bp_init_sf_bands() {
    const Subframe& subframe = plus_.audio.subframe;
    bands_ = bands_at(subframe.size);
    for (int band = 0, previous = -1; band < bands_.count; ++band) {
      // The middle of the band decides which core band it belongs to. Core bands 5, 5, 6 give the
      // marks 1, 0, 1; the first band starts a run because no core band is -1.
      const int core_band = subframe.bands->band_of((bands_.edges[band] + bands_.edges[band + 1]) / 2);
      sf_merge_[band] = core_band != std::exchange(previous, core_band);
    }
  }

  // Each band takes the value of the stored band that holds its centre. The result is a new array,
  // so it can be stored over its own source.
  SfValues resampled(const ScaleFactors& stored) const {
    const StreamParams& stream = plus_.audio.stream;
    const SfBands source = bands_at(stored.bp_sf_size);
    const int from = stream.level_of(stored.bp_sf_size);
    const int to = stream.level_of(plus_.audio.subframe.size);
    SfValues values{};
    for (int band = 0, holder = 0; band < bands_.count; ++band) {
      holder = find_holder(source, from, centre_of(bands_, band, to), holder);
      values[band] = stored.bp_sf[holder];
    }
    return values;
  }

  // `lead` is the group's first channel, if this is another.
  SfValues zwmadp_bp_dec_sf_run(const ScaleFactors& own, const ScaleFactors* lead) {
    std::optional<SfValues> prediction;
    // The second flag is read only if the first was absent or clear, so a channel with both
    // sources can send two flags.
    if (own.bp_sf_valid && bits_.flag()) {
      prediction = resampled(own);
    } else if (lead && bits_.flag()) {
      // The lead was stored for this same tile, so its values already fit the bands.
      prediction = lead->bp_sf;
    }
    // The first table is no finer than the core's bands, so it sends no flag.
    const bool is_merged = params_.sf_table_idx != 0 && bits_.flag();
    SfValues values{};
    const auto used = std::span(values).first(bands_.count);
    // read_code() may take two bits, which come before the run-level symbols.
    add_run_levels(read_code(), {.run = 8, .level = 8}, used, bits_);
    if (is_merged) values = in_band_order(values);

    if (!prediction) {
      // Without a prediction the values are differences from band to band. With sf_step 2 the
      // first starts from 22, so 3, -1, 0 becomes 25, 24, 24.
      values[0] += 45 / params_.sf_step;
      std::partial_sum(used.begin(), used.end(), used.begin());
      return values;
    }
    if (is_merged) merge_runs(values, *prediction);
    for (int band = 0; band < bands_.count; ++band) values[band] += (*prediction)[band];
    return values;
  }

  RunLevelCode read_code() {
    if (!params_.bp_sf_mask_tables)
      return plus_.codes().bp.zwmadp_tbl_g_rg_dec_run_level_tables[bits_.read(2)];
    return {pro::zwmad_tbl_g_rgun_run_mask_v3, pro::zwmad_tbl_g_rgun_level_mask_v3,
            pro::zwmad_tbl_g_rgun_huff_dec_tbl_mask_rlcv3.data()};
  }

  // Merged values are sent for the first band of each run, and then for the others.
  SfValues in_band_order(const SfValues& sent) const {
    SfValues values{};
    size_t next_first = 0;
    size_t next_other = sf_merge_.count();
    // With marks 1, 0, 1, 0, the sent values 5, 6, 7, 8 become 5, 7, 6, 8: the first two belong to
    // the bands that start runs.
    for (int band = 0; band < bands_.count; ++band)
      values[band] = sent[sf_merge_[band] ? next_first++ : next_other++];
    return values;
  }

  // Within a run, a value is relative to the one before, and the prediction is the run's mean.
  void merge_runs(SfValues& values, SfValues& prediction) const {
    // A run of three with values 2, 1, -1 becomes 2, 3, 2, and its prediction 4, 5, 9 becomes 6,
    // 6, 6; the caller's sum is 8, 9, 8.
    for (int begin = 0, end = 1; begin < bands_.count; begin = end++) {
      for (; end < bands_.count && !sf_merge_[end]; ++end) values[end] += values[end - 1];
      const auto run = std::span(prediction).subspan(begin, end - begin);
      const auto sum = static_cast<float>(std::accumulate(run.begin(), run.end(), 0));
      std::ranges::fill(run, roundf_1(sum / static_cast<float>(run.size())));
    }
  }

  void store(const SfValues& values, ScaleFactors& own) const {
    std::ranges::transform(values, own.bp_sf.begin(), [](int32_t value) {
      return std::clamp(value, -largest_scale_factor, largest_scale_factor);
    });
    // Only bands in use count: the zeros beyond them would win if all the values were negative.
    own.bp_sf_max = *std::max_element(own.bp_sf.begin(), own.bp_sf.begin() + bands_.count);
    own.bp_sf_size = plus_.audio.subframe.size;
  }

  pro::zwmadp_plus_state& plus_;
  zwmadp_bp_state& bp_;
  const ExclusiveParams& params_;
  SfBands& bands_;
  BitInput& bits_;
  std::bitset<max_sf_bands> sf_merge_;  // the bands that start a run: those within one band of the core
};

}  // namespace

std::array<SfBands, 4> zwmadp_init_sf_band_tables(const StreamParams& stream) {
  const auto from = [&](std::span<const uint32_t> frequencies) {
    SfBands bands;
    for (const uint32_t frequency : frequencies) {
      // Frequencies above the frame's range are all clipped to its size, and add_edge keeps just
      // one of them.
      add_edge(bands,
               std::min(v3_band_edge(frequency, stream.sample_rate, stream.frame_size), stream.frame_size));
    }
    return bands;
  };
  return {from(zwmadp_tbl_g_rgi_sf_freq_inf), from(zwmadp_tbl_g_rgi_sf_freq_1600),
          from(zwmadp_tbl_g_rgi_sf_freq_800), from(zwmadp_tbl_g_rgi_sf_freq_400)};
}

SfBands zwmadp_base_plus_get_sf_idx(const SfBands& whole_frame, int level) {
  SfBands bands;
  // Edges are shifted down by the level and rounded to a multiple of 4: at level 2, edge 42
  // becomes 10 and then 12. Edge 6 becomes 0 and is dropped, so the next band takes over its bins.
  for (int b = 1; b <= whole_frame.count; ++b) add_edge(bands, ((whole_frame.edges[b] >> level) + 2) & ~3);
  return bands;
}

Status zwmadp_base_plus_dec_tile_sf(pro::zwmadp_plus_state& plus) {
  Reader reader(plus);
  for (const pro::zwmadp_ch_grp& group : plus.bp->bp_groups.in_use()) reader.read_group(group);
  return plus.bits.commit();
}

void add_run_levels(const RunLevelCode& code, EscapeWidths widths, std::span<int32_t> values,
                    BitInput& bits) {
  // The pairs (2, 5) and (0, -1) add 5 to value 2 and -1 to value 3. Filling the last value ends
  // the loop without an end symbol, and a level whose run leads past the end is dropped.
  for (size_t position = 0; position < values.size(); ++position) {
    const Triple triple = zwmadp_get_nxt_sf_run_dec(code, widths, bits);
    position += triple.run;
    if (position < values.size()) values[position] += triple.level;
  }
}

}  // namespace vemo::wma::base_plus
