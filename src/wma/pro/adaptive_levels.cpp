// The adaptive variant, in which the stream chooses each kind of code for a run of bands when it first needs
// it there.
#include "wma/pro/level_codewords.h"
#include "wma/pro/level_loops.h"
#include "wma/pro/table_set.h"

namespace vemo::wma::pro {
namespace {

// These trees are the same for every stream and serve the lowest indices: 0 for each kind, and for
// pairs 1 as well. Higher indices lead to the codes in `syntax.adaptive`.
constexpr auto zwmadp_tbl_g_wma_huff_dec_tbls_0_0 = make_tree<vec4_codewords>();
constexpr auto zwmadp_tbl_g_wma_huff_dec_tbls_1_0 = make_tree<vec2_codewords>();
constexpr auto zwmadp_tbl_g_wma_huff_dec_tbls_2_0 = make_tree<vec1_codewords>();
constexpr auto zwmadp_tbl_g_wma_huff_dec_tbls_3_ss = make_tree<ss_codewords>();
constexpr auto zwmadp_tbl_g_wma_huff_dec_tbls_3_sm = make_tree<sm_codewords>();

constexpr int table_index_bits = 3;
// The symbols of the small codes that follow their own entries.
constexpr int small_vec4_escape = 35;
constexpr int small_vec2_escape = 55;
constexpr int small_vec1_escape = 50;
// From this symbol on, a pair is spelled by a second codeword.
constexpr int small_pair_limit = 49;

template <typename Packed>
uint32_t unpack(int symbol, const Packed* vectors, int escape) {
  return symbol < escape ? vectors[symbol] : vector_escape;
}

// Symbols below `first_pair_symbol` have no table entry and are passed on as they are, with level
// 0. The tables start with the first symbol after them.
Pair unpack(int symbol, const uint16_t* runs, const uint16_t* levels) {
  if (symbol < first_pair_symbol) return {symbol, 0};
  return {runs[symbol - first_pair_symbol], levels[symbol - first_pair_symbol]};
}

// The source of codewords for read_vectors() and read_pairs(). It works on a copy of the table
// choices and writes them back only in commit(), so an element that cannot be completed leaves
// `progress` with the choices it had before.
class ChosenCodes {
 public:
  ChosenCodes(const LevelSyntax& syntax, LevelProgress& progress)
      : codes_(*syntax.adaptive),
        bands_(*syntax.bands),
        progress_(progress),
        choices_(progress.choices),
        band_(bands_.band_of(progress.position)) {}

  uint32_t vec4(BitInput& bits) {
    const int index = zwmadp_dec_vec_sym(Kind::vec4, bits);
    if (index == 0) {
      return unpack(zwmad_huff_dec_get(zwmadp_tbl_g_wma_huff_dec_tbls_0_0.data(), bits),
                    zwmadp_tbl_g_wma_sym_to_vec4.data(), zwmadp_tbl_g_wma_sym_to_vec4.size());
    }
    const int symbol = zwmad_huff_dec_get(codes_.small_vec4[index - 1], bits);
    // Symbols 0 to 34 are found in the small table and 35 is the escape. A symbol from 36 on only
    // says that the vector follows as a codeword of the large code.
    if (symbol <= small_vec4_escape)
      return unpack(symbol, codes_.zwmadp_tbl_small_sym_to_vec4, small_vec4_escape);
    return codes_.zwmadp_tbl_large_sym_to_vec4[zwmad_huff_dec_get(codes_.zwmadp_tbl_huff_vec4_large, bits)];
  }

  uint32_t vec2(BitInput& bits) {
    const int index = zwmadp_dec_vec_sym(Kind::vec2, bits);
    if (index == 0) {
      return unpack(zwmad_huff_dec_get(zwmadp_tbl_g_wma_huff_dec_tbls_1_0.data(), bits),
                    zwmadp_tbl_g_wma_sym_to_vec2.data(), zwmadp_tbl_g_wma_sym_to_vec2.size());
    }
    const int symbol = zwmad_huff_dec_get(codes_.small_vec2[index - 1], bits);
    if (symbol <= small_vec2_escape)
      return unpack(symbol, codes_.zwmadp_tbl_small_sym_to_vec2, small_vec2_escape);
    return codes_.zwmadp_tbl_large_sym_to_vec2[zwmad_huff_dec_get(codes_.zwmadp_tbl_huff_vec2_large, bits)];
  }

  uint32_t vec1(BitInput& bits) {
    const int index = zwmadp_dec_vec_sym(Kind::vec1, bits);
    // The shared code and the stream's small codes place their escape differently, and the large
    // code counts on from whichever holds.
    const int escape = index == 0 ? first_escaped_magnitude : small_vec1_escape;
    const int symbol = zwmad_huff_dec_get(
        index == 0 ? zwmadp_tbl_g_wma_huff_dec_tbls_2_0.data() : codes_.small_vec1[index - 1], bits);
    if (symbol <= escape) return symbol < escape ? symbol : vector_escape;
    // With a small code the escape is 50, so symbol 51 followed by 7 from the large code gives 57.
    return escape + zwmad_huff_dec_get(codes_.zwmadp_tbl_huff_vec1_large, bits);
  }

  Pair pair(BitInput& bits) {
    const int index = zwmadp_dec_vec_sym(Kind::pair, bits);
    if (index == 0) {
      return unpack(zwmad_huff_dec_get(zwmadp_tbl_g_wma_huff_dec_tbls_3_ss.data(), bits),
                    zwmadp_tbl_g_wma_run_level_to_run_ss, zwmadp_tbl_g_wma_run_level_to_level_ss);
    }
    if (index == 1) {
      return unpack(zwmad_huff_dec_get(zwmadp_tbl_g_wma_huff_dec_tbls_3_sm.data(), bits),
                    zwmadp_tbl_g_wma_run_level_to_run_sm, zwmadp_tbl_g_wma_run_level_to_level_sm);
    }
    // Two indices are used up by the shared trees, so the stream's small codes begin at index 2.
    if (const int symbol = zwmad_huff_dec_get(codes_.small_rl[index - 2], bits); symbol < small_pair_limit) {
      return unpack(symbol, codes_.zwmadp_tbl_g_wma_small_sym_base_run_level_to_run_rl,
                    codes_.zwmadp_tbl_g_wma_small_sym_base_run_level_to_level_rl);
    }
    const int symbol = zwmad_huff_dec_get(codes_.zwmadp_tbl_g_wma_small_huff_dec_tbl_rl_rl, bits);
    return {codes_.zwmadp_tbl_small_rl_run[symbol],
            codes_.zwmadp_tbl_g_wma_small_sym_leaf_run_level_to_level_rl[symbol]};
  }

  // Closes an element, with `position` as the place where the next one starts. When the bits
  // cannot be committed it returns first, so neither the choices nor the band move on.
  Status commit(BitInput& bits, int position) {
    WMA_TRY(bits.commit());
    progress_.choices = choices_;
    band_ = bands_.band_of(position);
    // The length of a run can be coded larger than the bands that are left, so it is checked here,
    // once the bits are known to be complete.
    const auto is_too_long = [&](const auto& choice) { return choice.end_band > bands_.count; };
    return std::ranges::any_of(choices_, is_too_long) ? Status::not_allowed : Status::ok;
  }

 private:
  enum class Kind : uint8_t { vec4, vec2, vec1, pair };

  // The index of the code that holds in the current band.
  int zwmadp_dec_vec_sym(Kind kind, BitInput& bits) {
    LevelProgress::TableChoice& choice = choices_[static_cast<size_t>(kind)];
    // Each kind keeps its own choice, and bits are spent on a new one only when that kind is
    // needed at or past the end of its run.
    if (band_ < choice.end_band) return choice.index;
    const int left = bands_.count - band_;
    const bool holds_to_end = bits.flag();
    choice.index = bits.number(table_index_bits);
    // A run has at least one band, and with one or two bands left no length is read. With 10 left
    // the length takes log2(8) + 1 = 4 bits and gives 1 to 16, which may be too many and is then
    // refused by commit().
    choice.end_band =
        band_ + (holds_to_end ? left : 1 + bits.number(left < 3 ? 0 : zwmad_log2(left - 2) + 1));
    return choice.index;
  }

  const AdaptiveCodes& codes_;
  const BandLayout& bands_;
  LevelProgress& progress_;
  decltype(LevelProgress::choices) choices_;  // with those of the element under way
  int band_;
};

}  // namespace

// The choices pass through `progress`, so a run of bands that began in one call still holds in the
// next, whether that reads vectors or pairs.
Status zwmadp_get_nxt_run_dec_rl(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                 BitInput& bits) {
  return read_vectors(ChosenCodes(syntax, progress), syntax, progress, levels, bits);
}

Status zwmadp_get_nxt_run_dec_rl_loop(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                      BitInput& bits) {
  return read_pairs(ChosenCodes(syntax, progress), syntax, progress, levels, bits);
}

}  // namespace vemo::wma::pro
