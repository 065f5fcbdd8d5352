// The fixed variant, whose codes are looked up several bits at a time and give their values directly.
#include "wma/pro/levels.h"

#include "common/huffman.h"
#include "common/table_math.h"
#include "wma/pro/level_codewords.h"
#include "wma/pro/level_loops.h"

namespace vemo::wma::pro {
namespace {

// The trees are built and looked up with the same width, so both must use this constant.
constexpr int root_bits = 9;

template <const auto& Marked>
constexpr auto codewords_of = table_math::make_table<std::size(Marked)>([](int symbol) {
  // A marked codeword has a one above its top bit, which keeps leading zeros countable: binary
  // 1011 is the three-bit code 011.
  const int length = floor_log2(Marked[symbol]);
  return Codeword{Marked[symbol] & low_mask(length), static_cast<uint8_t>(length)};
});

template <const auto& Marked, const auto& Vectors>
constexpr auto vector_lookup = make_huffman_tree<codewords_of<Marked>, root_bits>([](size_t symbol) {
  // Symbols behind the end of the table are the escape.
  return symbol < Vectors.size() ? Vectors[symbol] : vector_escape;
});

// Each symbol below 100 is its own magnitude, which lets vec1 share the lookup of the vectors.
constexpr auto magnitudes = table_math::make_table<first_escaped_magnitude>([](uint32_t n) { return n; });

// The level above the run, eight bits each.
template <const auto& Marked, const auto& Runs, const auto& Levels>
constexpr auto pair_lookup = make_huffman_tree<codewords_of<Marked>, root_bits>([](size_t symbol) {
  // Wraps around for the first two symbols, but is not used for them. They pass through unchanged
  // and so unpack as level 0 with the symbol as run, as read_pairs expects. A level of 3 after a
  // run of 5 is 0x305.
  const size_t pair = symbol - first_pair_symbol;
  return symbol < first_pair_symbol ? symbol : Levels[pair] << 8 | Runs[pair];
});

struct FixedCodes {
  // Needed by pair() alone, so the vector phase leaves it null.
  const HuffmanEntry* pairs = nullptr;

  // Looks at the coming bits and skips only the length of the code found. It reports no failure;
  // that is left to commit().
  VEMO_INLINE static uint32_t read(const HuffmanEntry* lookup, BitInput& bits) {
    const HuffmanEntry entry = huffman_lookup(lookup, root_bits, bits.word());
    bits.skip(entry.length);
    return entry.symbol;
  }
  VEMO_INLINE static uint32_t vec4(BitInput& bits) {
    return read(vector_lookup<vec4_codewords, zwmadp_tbl_g_wma_sym_to_vec4>.data(), bits);
  }
  VEMO_INLINE static uint32_t vec2(BitInput& bits) {
    return read(vector_lookup<vec2_codewords, zwmadp_tbl_g_wma_sym_to_vec2>.data(), bits);
  }
  VEMO_INLINE static uint32_t vec1(BitInput& bits) {
    return read(vector_lookup<vec1_codewords, magnitudes>.data(), bits);
  }
  VEMO_INLINE Pair pair(BitInput& bits) const {
    const uint32_t packed = read(pairs, bits);
    return {static_cast<int>(packed & 0xFF), packed >> 8};
  }
  // The position does not matter here, as the fixed tables stay the same over the whole spectrum.
  VEMO_INLINE static Status commit(BitInput& bits, int) { return bits.commit(); }
};

VEMO_CLONED Status get_nxt_run_dec_vec_nonrl(const LevelSyntax& syntax, LevelProgress& progress,
                                             int32_t* levels, BitInput& bits) {
  // read_vectors never asks for a pair, so no run-level table is chosen here.
  return read_vectors(FixedCodes(), syntax, progress, levels, bits);
}

VEMO_CLONED Status zwmadp_get_nxt_run_dec_rl_fixed(const LevelSyntax& syntax, LevelProgress& progress,
                                                   int32_t* levels, BitInput& bits) {
  const auto& ss =
      pair_lookup<ss_codewords, zwmadp_tbl_g_wma_run_level_to_run_ss, zwmadp_tbl_g_wma_run_level_to_level_ss>;
  const auto& sm =
      pair_lookup<sm_codewords, zwmadp_tbl_g_wma_run_level_to_run_sm, zwmadp_tbl_g_wma_run_level_to_level_sm>;
  return read_pairs(FixedCodes{progress.uses_ss ? ss.data() : sm.data()}, syntax, progress, levels, bits);
}

}  // namespace

// Goes through the phases in order and can be called again. The state moves on only when a phase
// has succeeded, so after a failure the next call enters the same phase with the progress it left.
Status zwmadp_get_nxt_run_dec_vec_tbl_idx(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                          BitInput& bits) {
  using enum LevelProgress::State;
  const auto vector_phase = syntax.adaptive ? zwmadp_get_nxt_run_dec_rl : get_nxt_run_dec_vec_nonrl;
  const auto pair_phase = syntax.adaptive ? zwmadp_get_nxt_run_dec_rl_loop : zwmadp_get_nxt_run_dec_rl_fixed;
  switch (progress.state) {
    case table_index:
      // Only the fixed variant sends this bit; for the adaptive one nothing is read.
      progress.uses_ss = !syntax.adaptive && bits.flag();
      WMA_TRY(bits.commit());
      progress.state = vectors;
      [[fallthrough]];
    case vectors:
      WMA_TRY(vector_phase(syntax, progress, levels, bits));
      progress.state = pairs;
      [[fallthrough]];
    default: return pair_phase(syntax, progress, levels, bits);
  }
}

Status zwmadp_bp_get_nxt_run_dec_rl(const LevelSyntax& syntax, int32_t* levels, BitInput& bits) {
  std::fill_n(levels, syntax.count, 0);
  // The progress lives for this call alone, so a read that stops early cannot be continued. That
  // is why the whole field must be there.
  LevelProgress progress;
  const Status status = zwmadp_get_nxt_run_dec_vec_tbl_idx(syntax, progress, levels, bits);
  return status == Status::not_allowed ? report_corruption() : status;
}

}  // namespace vemo::wma::pro
