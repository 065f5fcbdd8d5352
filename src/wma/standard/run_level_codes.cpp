/*
 * Builds the tables of the run-level codes at compile time, so decoding only follows pointers into
 * constant data. Each code has a tree of codewords, two lists that turn a symbol into its run and
 * level, and a shortcut table derived from all three. The shortcuts answer for the next 11 bits at
 * once, or say where in the tree to go on.
 */
#include "wma/standard/run_level_codes.h"

#include <numeric>

#include "common/table_math.h"
#include "wma/huffman_tree.h"
#include "wma/standard/run_level_codewords.h"

namespace vemo::wma::standard {
namespace {

enum class Column { run, level };

template <const auto& RunsOfLevel>
consteval auto list_pairs(Column column) {
  // The source gives the number of runs for each level, starting at level 1. Counts of 3, 2 and 1
  // make the runs 0 1 2 0 1 0 and the levels 1 1 1 2 2 3.
  std::array<uint16_t, std::accumulate(std::begin(RunsOfLevel), std::end(RunsOfLevel), 0)> values{};
  size_t pair = 0;
  for (uint16_t level = 1; const uint16_t runs : RunsOfLevel) {
    for (uint16_t run = 0; run < runs; ++run) values[pair++] = column == Column::run ? run : level;
    ++level;
  }
  return values;
}

constexpr Shortcut find_shortcut(const uint16_t* words, const uint16_t* runs, const uint16_t* levels,
                                 uint32_t word) {
  const Symbol symbol = vld_huffdec(words, word);
  // Here the codeword goes on into bits that are not known, which the caller filled with zeros.
  // The symbol found is therefore dropped, and only the steps that fit whole into the known bits
  // are taken.
  if (symbol.length > shortcut_bits) {
    uint16_t block = 0;
    uint8_t used = 0;
    for (; used + tree::step_width(used) <= shortcut_bits; used += tree::step_width(used)) {
      // Adds the next bits as an index into the block, then the entry found there as the distance
      // to the next block.
      block += word << used >> (32 - tree::step_width(used));
      block += words[block];
    }
    return {block, used, 0};
  }
  const int pair = symbol.value - first_pair_symbol;
  // Escapes, end marks and levels too large for the 8-bit field start again at the root, with no
  // bits used.
  if (pair < 0 || levels[pair] > UINT8_MAX) return {0, 0, 0};
  // The added 1 is the sign bit, so an 11-bit codeword gives 12, and the sign may lie outside the
  // bits looked up.
  return {runs[pair], static_cast<uint8_t>(levels[pair]), static_cast<uint8_t>(symbol.length + 1)};
}

template <const auto& Tree, const auto& Runs, const auto& Levels>
constexpr auto shortcuts = table_math::make_table<1 << shortcut_bits>([](uint32_t top_bits) {
  return find_shortcut(Tree.data(), Runs.data(), Levels.data(), top_bits << (32 - shortcut_bits));
});

template <const auto& Tree, const auto& Runs, const auto& Levels>
constexpr RunLevelCode code = {shortcuts<Tree, Runs, Levels>.data(), Tree.data(), Runs.data(), Levels.data()};

// In each group the tree and both lists have to agree in order: entry n of the lists belongs to
// symbol n + first_pair_symbol.
constexpr auto zwmads_tbl_rgi_huff_44smqb = make_tree<codewords::set1_sm>();
constexpr auto zwmads_tbl_g_run44sm_qb = list_pairs<codewords::set1_sm_runs>(Column::run);
constexpr auto zwmads_tbl_g_level44sm_qb = list_pairs<codewords::set1_sm_runs>(Column::level);

constexpr auto zwmads_tbl_rgi_huff_44ssqb = make_tree<codewords::set1_ss>();
constexpr auto zwmad_tbl_g_run44ss_qb = list_pairs<codewords::set1_ss_runs>(Column::run);
constexpr auto zwmad_tbl_g_level44ss_qb = list_pairs<codewords::set1_ss_runs>(Column::level);

constexpr auto zwmads_tbl_rgi_huff_44smob = make_tree<codewords::set2_sm>();
constexpr auto zwmads_tbl_g_run44sm_ob = list_pairs<codewords::set2_sm_runs>(Column::run);
constexpr auto zwmads_tbl_g_level44sm_ob = list_pairs<codewords::set2_sm_runs>(Column::level);

constexpr auto zwmads_tbl_rgi_huff_44ssob = make_tree<codewords::set2_ss>();
constexpr auto zwmad_tbl_g_run44ss_ob = list_pairs<codewords::set2_ss_runs>(Column::run);
constexpr auto zwmad_tbl_g_level44ss_ob = list_pairs<codewords::set2_ss_runs>(Column::level);

constexpr auto zwmads_tbl_rgi_huff_16smob = make_tree<codewords::set3_sm>();
constexpr auto zwmads_tbl_rg_run16sm_ob = list_pairs<codewords::set3_sm_runs>(Column::run);
constexpr auto zwmads_tbl_g_level16sm_ob = list_pairs<codewords::set3_sm_runs>(Column::level);

constexpr auto zwmads_tbl_rgi_huff_16ssob = make_tree<codewords::set3_ss>();
constexpr auto zwmads_tbl_g_run16ss_ob = list_pairs<codewords::set3_ss_runs>(Column::run);
constexpr auto zwmads_tbl_g_level16ss_ob = list_pairs<codewords::set3_ss_runs>(Column::level);

constexpr RunLevelCode codes[3][2] = {
    {code<zwmads_tbl_rgi_huff_44smqb, zwmads_tbl_g_run44sm_qb, zwmads_tbl_g_level44sm_qb>,
     code<zwmads_tbl_rgi_huff_44ssqb, zwmad_tbl_g_run44ss_qb, zwmad_tbl_g_level44ss_qb>},
    {code<zwmads_tbl_rgi_huff_44smob, zwmads_tbl_g_run44sm_ob, zwmads_tbl_g_level44sm_ob>,
     code<zwmads_tbl_rgi_huff_44ssob, zwmad_tbl_g_run44ss_ob, zwmad_tbl_g_level44ss_ob>},
    {code<zwmads_tbl_rgi_huff_16smob, zwmads_tbl_rg_run16sm_ob, zwmads_tbl_g_level16sm_ob>,
     code<zwmads_tbl_rgi_huff_16ssob, zwmads_tbl_g_run16ss_ob, zwmads_tbl_g_level16ss_ob>},
};

}  // namespace

// `table_set` has to be from 1 to 3, which is what derive_params gives.
const RunLevelCode& run_level_code(int table_set, bool is_side) { return codes[table_set - 1][is_side]; }

}  // namespace vemo::wma::standard
