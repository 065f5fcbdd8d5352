/*
 * Derives the frequency band tables of SBR from the fields of its header. The start and stop bands
 * give a master table; the high, low and noise tables are each picked from the edges of the one
 * before, and the patches say which low QMF bands are copied up to fill the range. The limiter
 * bands come last because they need the low table and the patches. Fields that give no usable
 * tables yield an empty result.
 */
#include "aac/sbr/band_tables.h"

#include <algorithm>
#include <span>
#include <utility>

#include "aac/sbr/qmf_matrix.h"

namespace vemo::aac::sbr {
namespace {

struct RateLimits {
  std::array<uint8_t, 16> start;  // k0 by bs_start_freq
  std::array<uint8_t, 14> stop;   // k2 by bs_stop_freq
  uint8_t widest;                 // k2 - k0
  uint8_t patch_goal;             // goalSb
};

// From 96,000 Hz down to 16,000 Hz. There is no SBR at lower rates.
// clang-format off
constexpr RateLimits rate_limits[] = {
    {{5,6,7,8,9,10,11,12,13,14,16,18,20,23,27,31}, {13,15,17,19,21,24,27,31,35,39,44,50,57,64}, 32, 21},
    {{5,6,7,8,9,10,11,12,13,14,16,18,20,23,27,31}, {15,17,19,21,23,26,29,33,37,41,46,51,57,64}, 32, 23},
    {{6,8,9,10,11,12,13,14,15,16,17,19,21,23,26,30}, {20,22,24,26,28,31,34,37,41,45,49,54,59,64}, 32, 32},
    {{7,9,10,11,12,13,14,15,16,17,18,20,22,24,27,31}, {21,23,25,27,29,32,35,38,41,45,49,54,59,64}, 32, 43},
    {{8,10,11,12,13,14,15,16,17,18,19,21,23,25,28,32}, {23,25,27,29,31,34,37,40,43,47,51,55,59,64}, 35, 46},
    {{10,12,14,15,16,17,18,19,20,21,22,23,25,27,29,32}, {32,34,36,38,40,42,44,46,49,52,55,58,61,64}, 48, 64},
    {{11,13,14,15,16,17,18,19,20,21,22,23,25,27,29,32}, {32,34,36,38,40,42,44,46,49,52,55,58,61,64}, 48, 85},
    {{12,13,14,15,16,17,18,19,20,21,22,23,24,26,28,30}, {35,36,38,40,42,44,46,48,50,52,55,58,61,64}, 48, 93},
    {{16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31}, {48,49,50,51,52,53,54,55,56,57,58,60,62,64}, 48, 128},
};
// clang-format on

// Q28.
constexpr auto log2_of = table_math::make_table<qmf_bands + 1>(
    [](int k) { return k ? table_math::to_fixed(table_math::log2(k), 28) : 0; });
constexpr auto ln_of = table_math::make_table<qmf_bands + 1>(
    [](int k) { return k ? table_math::to_fixed(table_math::log(k), 28) : 0; });

// In Q28, so 32 to 64 gives 1 << 28. The 64-bit result leaves room for the factors that callers
// apply.
int64_t octaves(int low, int high) { return log2_of[high] - log2_of[low]; }

// About (high / low)^(1 / count), Q24, from the series of the exponential function.
int32_t zaacd_sbr_band_ratio(int high, int low, int count) {
  // x is ln(high / low) / count, shifted from Q28 to Q24. `count` must not be 0; callers return
  // early when there are no bands.
  const int32_t x = (ln_of[high] - ln_of[low]) / count >> 4;
  int32_t power = mul_shift<24>(x, x);
  int32_t ratio = (1 << 24) + x + (power >> 1);
  // 1/6, 1/24 and 1/120 in Q31, for the terms of third to fifth order. For an octave in 10 bands x
  // is 0.0693 and the ratio 1.0718.
  for (const int32_t inverse_factorial : {0x15555555, 0x5555555, 0x1111111}) {
    power = mul_shift<24>(power, x);
    ratio += mul_shift<31>(power, inverse_factorial);
  }
  return ratio;
}

void zaacd_sbr_sort(std::span<int8_t> values) { std::ranges::sort(values); }

// Fills `widths`, in rising order, with those of bands that divide `low` to `high` evenly in pitch.
void divide_geometrically(int low, int high, std::span<int8_t> widths) {
  const int32_t ratio = zaacd_sbr_band_ratio(high, low, static_cast<int>(widths.size()));
  int32_t power = ratio;
  int previous = low;
  for (int8_t& width : widths) {
    // Rounds low * ratio^i to a whole band. From 8 to 16 in four bands the edges are 10, 11, 13
    // and 16, so the widths are 2, 1, 2, 3. Sorting makes them 1, 2, 2, 3, with the same sum, so
    // that bands do not get narrower going up.
    const int edge = static_cast<int>((mul_wide(power, low) + (1 << 23)) >> 24);
    width = static_cast<int8_t>(edge - std::exchange(previous, edge));
    power = mul_high(power, ratio) << 8;
  }
  zaacd_sbr_sort(widths);
}

using WidthRoom = std::array<int8_t, max_envelope_bands>;

// These two give the widths of the master bands, and none for a failure.
std::span<int8_t> linear_widths(int k0, int k2, bool is_coarse, WidthRoom& room) {
  const int width = is_coarse ? 2 : 1;
  // Both counts are even, so the widths may miss the range by a little. For 11 QMF bands, coarse
  // gives 6 bands of 2, one too many, and the first shrinks to 1; fine gives 10 bands of 1, and
  // the last grows to 2.
  const int count = is_coarse ? 2 * ((k2 - k0 + 2) >> 2) : (k2 - k0) & ~1;
  if (count == 0) return {};
  room.fill(static_cast<int8_t>(width));
  const int rest = k2 - k0 - count * width;
  for (int i = 0; i < -rest; ++i) --room[i];
  for (int i = 0; i < rest; ++i) ++room[count - 1 - i];
  return std::span(room).first(count);
}

std::span<int8_t> logarithmic_widths(int k0, int k2, const BandFields& fields, WidthRoom& room) {
  // Bands are counted in pairs to keep their number even. A freq_scale of 1, 2 or 3 gives 12, 10
  // or 8 bands per octave.
  const int pairs_per_octave = 7 - fields.freq_scale;
  const int k1 = 18390 * k0 < 8192 * k2 ? 2 * k0 : k2;  // two regions above a ratio of 2.2449
  // Halving turns Q28 into Q27, and 1 << 26 rounds to the nearest pair. One octave at freq_scale 2
  // gives 5 pairs, so 10 bands.
  const auto lower =
      std::span(room).first(2 * (((octaves(k0, k1) >> 1) * pairs_per_octave + (1 << 26)) >> 27));
  if (lower.empty()) return {};
  divide_geometrically(k0, k1, lower);
  if (lower.front() < 0) return {};

  const int32_t warp = fields.alter_scale ? 412977625 : 1 << 29;                 // 1 / 1.3 or 1, Q29
  // The warp makes for fewer and wider bands in the upper region: 5 pairs for an octave become
  // 3.85, rounded to 4. Without an upper region k1 equals k2 and the count is 0.
  const int64_t pairs = (octaves(k1, k2) * pairs_per_octave >> 3) * warp >> 29;  // Q25
  const auto upper = std::span(room).subspan(lower.size(), 2 * ((pairs + (1 << 24)) >> 25));
  if (upper.empty()) return lower;
  divide_geometrically(k1, k2, upper);
  // The widths are sorted, so the first is the smallest and one test covers them all.
  if (upper.front() < 1) return {};
  // Keeps the upper region from starting narrower than the lower one ends, as far as its own
  // spread allows. After a width of 3, the widths 2, 3, 4, 6 become 3, 3, 4, 5. What the first
  // gains the last loses, so the region still ends at k2.
  const int change = std::clamp(lower.back() - upper.front(), 0, (upper.back() - upper.front()) >> 1);
  upper.front() += change;
  upper.back() -= change;
  zaacd_sbr_sort(upper);
  return std::span(room).first(lower.size() + upper.size());
}

Bands master_bands(int k0, int k2, const BandFields& fields) {
  WidthRoom room;
  const auto widths = fields.freq_scale == 0 ? linear_widths(k0, k2, fields.alter_scale, room)
                                             : logarithmic_widths(k0, k2, fields, room);
  Bands master;
  master.edges[0] = k0;
  for (const int width : widths) master.append(master.end() + width);
  return master;
}

// The `count` bands whose edges are those of `bands` at index(0) to index(count), asked for in that order.
template <typename Index>
Bands select_edges(const Bands& bands, int count, Index index) {
  Bands selected = {.count = count};
  for (int i = 0; i <= count; ++i) selected.edges[i] = bands[index(i)];
  return selected;
}

Bands noise_bands(const Bands& low, int k2, int per_octave) {
  // The product is in Q28 and is rounded to the nearest whole number.
  const int count =
      std::clamp<int>((per_octave * octaves(low.first(), k2) + (1 << 27)) >> 28, 1, max_noise_bands);
  // Each step takes an even share of the low bands that are left, so the index carries over
  // between calls. 7 low bands in 3 noise bands give the indices 0, 2, 4, 7; the last step takes
  // all the rest.
  int index = 0;
  return select_edges(low, count,
                      [&](int i) { return i == 0 ? 0 : index += (low.count - index) / (count + 1 - i); });
}

// False if the patches cannot reach the top.
bool build_patches(const Bands& master, int goal, BandTables& tables) {
  const int k0 = master.first();
  // Lowering the source by this parity makes the distance from source to target even. With k0 =
  // 10, a patch for 12 to 18 copies from 4, a shift of 8.
  const auto parity = [&](int band) { return (band + k0) & 1; };
  // The master edge where patches first aim to end: the first at or above the goal, or else the
  // top one.
  int search = 0;
  while (search < master.count && master[search] < goal) ++search;
  int reach = k0;                     // msb
  int covered = tables.high.first();  // usb
  int count = 0;
  int last_width = 0;
  for (int top = 0, round = 0; top != master.end(); ++round) {
    // Rounds without progress are possible, so their number is bounded to end the loop.
    if (round == qmf_bands) return false;
    int index = search;
    while (index > 0 && master[index] > k0 - 1 + reach - parity(master[index])) --index;
    top = master[index];
    if (top > covered) {
      last_width = top - covered;
      // Patches beyond the room are counted but not stored; the count is cut back at the end.
      if (count < max_patches) tables.patches[count] = {k0 - parity(top) - last_width, covered, last_width};
      ++count;
      covered = reach = top;
    } else {
      // No gain, as happens when the high range starts far above k0. The next round measures from
      // the start of that range and so gets further.
      reach = tables.high.first();
    }
    // Close enough to the goal, so the next patches aim for the top of the master table.
    if (master[search] - top < 3) search = master.count;
  }
  // A narrow last patch is dropped unless it is the only one.
  if (count > 1 && last_width < 3) --count;
  tables.patch_count = std::min(count, max_patches);
  return true;
}

Bands limiter_table(const BandTables& tables, int density) {
  const Bands& low = tables.low;
  if (density == 0) return select_edges(low, 1, [&](int i) { return i * low.count; });

  const auto patches = std::span(tables.patches).first(tables.patch_count);
  const auto is_patch_border = [&](int band) {
    return std::ranges::any_of(patches,
                               [&](Patch p) { return band == p.target || band == p.target + p.width; });
  };
  Bands candidates = low;
  // The first patch starts at the first low edge, which is already in the list. Others may repeat
  // an edge; the loop below drops duplicates.
  for (size_t i = 1; i < patches.size(); ++i) candidates.append(patches[i].target);
  std::ranges::sort(std::span(candidates.edges).first(candidates.count + 1));

  constexpr int32_t narrowest[] = {109611145, 65766687, 43844458};  // 0.49 / 1.2, / 2, / 3 octaves, Q28
  Bands limiter = {.edges = candidates.edges};
  for (int i = 1; i <= candidates.count; ++i) {
    const int edge = candidates[i];
    // From 16 to 20 is 0.32 octaves: too narrow at density 1, which asks for 0.41, but enough at
    // density 2.
    if (octaves(limiter.end(), edge) < narrowest[density - 1]) {
      // In a band that is too narrow, a plain edge gives way to a patch border, and two different
      // borders both stay. The first edge is itself a border, so it is not removed and the count
      // cannot go below 0.
      if (edge == limiter.end() || !is_patch_border(edge)) continue;
      if (!is_patch_border(limiter.end())) --limiter.count;
    }
    limiter.append(edge);
  }
  return limiter;
}

}  // namespace

std::optional<BandTables> derive_band_tables(int rate_index, const BandFields& fields, int limiter_density) {
  if (rate_index >= std::ssize(rate_limits)) return {};
  const RateLimits& limits = rate_limits[rate_index];
  const int k0 = limits.start[fields.start_freq];
  // A stop_freq of 14 means twice k0 and 15 three times, up to the last QMF band.
  const int k2 = fields.stop_freq < limits.stop.size() ? limits.stop[fields.stop_freq]
                                                       : std::min((fields.stop_freq - 12) * k0, qmf_bands);
  if (k0 > k2 || k2 - k0 > limits.widest) return {};
  const Bands master = master_bands(k0, k2, fields);
  // This also catches a failed master table, which has no bands.
  if (fields.xover_band >= master.count) return {};

  BandTables tables;
  const int count = master.count - fields.xover_band;
  tables.high = select_edges(master, count, [&](int i) { return fields.xover_band + i; });
  if (tables.high.first() > core_bands || tables.high.end() > qmf_bands) return {};
  // Joins the high bands in pairs. If their number is odd the first stays single: 5 high bands
  // give the edges 0, 1, 3, 5, and 6 give 0, 2, 4, 6.
  tables.low =
      select_edges(tables.high, count - count / 2, [&](int i) { return std::max(2 * i - count % 2, 0); });
  tables.noise = noise_bands(tables.low, k2, fields.noise_bands);
  if (!build_patches(master, limits.patch_goal, tables)) return {};
  derive_limiter_bands(limiter_density, tables);
  return tables;
}

// Can be run again alone when just the density changes, as it replaces nothing but the limiter
// table. The low table and the patches must be in place.
void derive_limiter_bands(int limiter_density, BandTables& tables) {
  tables.limiter = limiter_table(tables, limiter_density);
}

}  // namespace vemo::aac::sbr
