/*
 * Builds the set of codes that the writer and the decoder share in the tests. level_codes holds
 * the codes with their values for writing, and adaptive_codes hands the trees and value tables of
 * the same objects to the decoder. All of it stays in static storage, since the table set keeps
 * only pointers. A change to the order of symbols here must match what LevelWriter puts.
 */
#include "wma/stand_in/tables.h"

#include <numeric>

#include "common/table_math.h"
#include "wma/pro/level_codewords.h"

namespace vemo::test {
namespace {

using namespace wma::pro;
using table_math::make_table;

// The small vector codes have the vectors with the smallest sums, and their second codes the rest.
template <size_t Count, typename Vectors>
auto part_of(Vectors vectors, size_t first) {
  // Sorts by the sum of the four 4-bit magnitudes: 0x1020 has the sum 3. Ties keep the table's
  // order, so the two parts cut from one table neither overlap nor leave a gap.
  std::ranges::stable_sort(vectors, {},
                           [](unsigned v) { return (v >> 12) + (v >> 8 & 15) + (v >> 4 & 15) + (v & 15); });
  return make_table<Count>([&](int i) { return vectors[first + i]; });
}
const auto small_vec4 = part_of<35>(zwmadp_tbl_g_wma_sym_to_vec4, 0);
const auto large_vec4 = part_of<91>(zwmadp_tbl_g_wma_sym_to_vec4, 35);
const auto small_vec2 = part_of<55>(zwmadp_tbl_g_wma_sym_to_vec2, 0);
const auto large_vec2 = part_of<81>(zwmadp_tbl_g_wma_sym_to_vec2, 55);
// Runs 0 to 15 at levels 1 to 3, except run 15 at level 3: entry 20 is run 4 at level 2.
constexpr auto small_runs = make_table<47>([](int i) -> uint16_t { return i % 16; });
constexpr auto small_levels = make_table<47>([](int i) -> uint16_t { return i / 16 + 1; });
// Runs 16 to 81 at levels 1 and 2, so no pair is also in the small code: entry 70 is run 20 at
// level 2.
constexpr auto large_runs = make_table<132>([](int i) -> uint16_t { return 16 + i % 66; });
constexpr auto large_levels = make_table<132>([](int i) -> uint16_t { return i / 66 + 1; });
constexpr auto scale_factor_runs = make_table<56>([](int i) -> uint8_t { return i % 8; });
constexpr auto scale_factor_levels = make_table<56>([](int i) -> uint8_t { return i / 8 + 1; });

std::vector<uint32_t> listed(const auto& values) { return {values.begin(), values.end()}; }

std::vector<uint32_t> counted(uint32_t first, size_t count) {
  std::vector<uint32_t> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

// Packs pairs as LevelWriter looks them up. The leading zeros keep the places of the symbols for
// escape and end; no lookup finds them, since a written level is at least 1.
std::vector<uint32_t> paired(std::span<const uint16_t> runs, std::span<const uint16_t> levels,
                             size_t unused = 2) {
  std::vector<uint32_t> values(unused);
  for (size_t i = 0; i < runs.size(); ++i) values.push_back(levels[i] << 8 | runs[i]);
  return values;
}

// Fills up to eight codes after the fixed ones. The small codes share one list of values but take
// their index as seed, so a wrong choice of index reads different bits. `escapes` adds symbols
// after the list: 35 vectors and 2 escapes make 37.
LevelCodes with_small_codes(std::vector<LevelCode> fixed, const std::vector<uint32_t>& small, int escapes,
                            const std::vector<uint32_t>& large) {
  while (fixed.size() < 8)
    fixed.push_back({PrefixCode(static_cast<int>(small.size()) + escapes, 2, 17, fixed.size()), small});
  return {fixed, {PrefixCode(static_cast<int>(large.size()), 4, 20), large}};
}

// Takes the last `Count` of the eight codes: indexes 1 to 7 for the vectors, 2 to 7 for run_level,
// whose first two are fixed.
template <size_t Count>
std::array<wma::Tree, Count> small_trees(LevelCodeKind kind) {
  return make_table<Count>([&](int i) { return level_codes(kind).by_index[8 - Count + i].code.tree(); });
}

AdaptiveCodes adaptive_codes() {
  const auto second = [](LevelCodeKind kind) { return level_codes(kind).second.code.tree(); };
  return {small_trees<7>(vec4), small_vec4.data(),         second(vec4),
          large_vec4.data(),    small_trees<7>(vec2),      small_vec2.data(),
          second(vec2),         large_vec2.data(),         small_trees<7>(vec1),
          second(vec1),         small_trees<6>(run_level), small_runs.data(),
          small_levels.data(),  second(run_level),         large_runs.data(),
          large_levels.data()};
}

wma::base_plus::Codes base_plus_codes() {
  return {make_table<4>([](int set) {
    return wma::base_plus::RunLevelCode{scale_factor_runs.data(), scale_factor_levels.data(),
                                        scale_factor_code(set).tree()};
  })};
}

}  // namespace

// The entries must stand in the order of LevelCodeKind, which indexes them. Single levels split
// into 0 to 49 in the small codes and 50 to 99 in the second. Run-level codes add only one symbol
// at the end, as their escape is already at the front, and their second list has no unused places.
const LevelCodes& level_codes(LevelCodeKind kind) {
  static const LevelCodes codes[] = {
      with_small_codes({{PrefixCode(vec4_codewords), listed(zwmadp_tbl_g_wma_sym_to_vec4)}},
                       listed(small_vec4), 2, listed(large_vec4)),
      with_small_codes({{PrefixCode(vec2_codewords), listed(zwmadp_tbl_g_wma_sym_to_vec2)}},
                       listed(small_vec2), 2, listed(large_vec2)),
      with_small_codes({{PrefixCode(vec1_codewords), counted(0, 100)}}, counted(0, 50), 2, counted(50, 50)),
      with_small_codes({{PrefixCode(ss_codewords), paired(zwmadp_tbl_g_wma_run_level_to_run_ss,
                                                          zwmadp_tbl_g_wma_run_level_to_level_ss)},
                        {PrefixCode(sm_codewords), paired(zwmadp_tbl_g_wma_run_level_to_run_sm,
                                                          zwmadp_tbl_g_wma_run_level_to_level_sm)}},
                       paired(small_runs, small_levels), 1, paired(large_runs, large_levels, 0)),
  };
  return codes[kind];
}

// The four sets differ in size and seed; `set` must be 0 to 3.
const PrefixCode& scale_factor_code(int set) {
  static const PrefixCode codes[] = {{57, 2, 14, 1}, {58, 2, 14, 2}, {39, 2, 12, 3}, {40, 2, 12, 4}};
  return codes[set];
}

const TableSet& stand_in_tables() {
  static const TableSet tables = {
      adaptive_codes(),
      LayerCodes{base_plus_codes(), stand_in_channel_ext_codes(), stand_in_frequency_ext_codes()},
      {}};
  return tables;
}

}  // namespace vemo::test
