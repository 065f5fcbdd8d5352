/*
 * Decodes pairs of a run and a level into cleared memory, so the zeros of a run need only be
 * stepped over. Short codewords are settled by one table lookup and the rest by a walk through the
 * tree. One shared loop checks the positions and hands the pairs to a store function, which either
 * keeps the level or scales it by the step of its band. Position and bit input are written back
 * together, so that a later call can go on from there.
 */
#include "wma/standard/run_level.h"

#include "wma/huffman_tree.h"

namespace vemo::wma::standard {
namespace {

struct Pair {
  int32_t run;
  int32_t level;
  int32_t sign;  // 0 or -1

  // With sign -1 this is ~magnitude + 1: 5 becomes -6, then -5.
  int32_t with_sign(int32_t magnitude) const { return wrap_sub(magnitude ^ sign, sign); }
};

// Has to differ from any run an escape can send, so esc_run_bits may be 20 at most. It also
// carries the position past the end, so a repeated call for the same channel reads no more pairs.
constexpr int32_t end_of_block_run = 1 << 20;

// The sign bit is 1 for positive.
VEMO_INLINE int32_t sign_from(uint32_t bit) { return static_cast<int32_t>(bit & 1) - 1; }

VEMO_INLINE Pair read_rare_pair(const RunLevelSyntax& syntax, const Shortcut& shortcut, BitInput& bits) {
  // The shortcut has skipped nothing yet. The walk resumes in the middle of the codeword, but the
  // length skipped next is that of the whole codeword.
  const Symbol symbol = vld_huffdec(syntax.code.huff_tbl + shortcut.run, bits.word(), shortcut.level);
  bits.skip(symbol.length);
  if (const int pair = symbol.value - first_pair_symbol; pair >= 0) {
    return {syntax.code.run_tbl[pair], syntax.code.level_tbl[pair], sign_from(bits.read(1))};
  }
  if (symbol.value == end_of_block_symbol) return {end_of_block_run, 0, 0};
  const int32_t level = bits.number(syntax.esc_level_bits);
  const int32_t run = bits.number(syntax.esc_run_bits);
  return {run, level, sign_from(bits.read(1))};
}

// `word` has the next bits at its top, before and after. One that was loaded lasts for two pairs.
VEMO_INLINE Pair vld_get_nxt_rundec(const RunLevelSyntax& syntax, const Shortcut* shortcuts, BitInput& bits,
                                    uint32_t& word) {
  static_assert(2 * (shortcut_bits + 1) <= BitInput::max_width);
  const Shortcut& shortcut = shortcuts[word >> (32 - shortcut_bits)];
  if (const int length = shortcut.length; length != 0) [[likely]] {
    bits.skip(length);
    // The sign is the last bit used, so the rotation brings it to bit 0, where sign_from looks,
    // and the next codeword to the top.
    word = std::rotl(word, length);
    return {shortcut.run, shortcut.level, sign_from(word)};
  }
  const Pair pair = read_rare_pair(syntax, shortcut, bits);
  word = bits.word();
  return pair;
}

// Hands each pair that lands before `end` to store(position, pair). One that lands before `limit` merely ends
// the block; one beyond is a corruption.
template <typename Store>
VEMO_INLINE Status vld_dec_runlevel(const RunLevelSyntax& syntax, int end, int limit, int& position,
                                    BitInput& input, Store store) {
  const Shortcut* shortcuts = syntax.code.shortcuts;
  BitInput bits = input;
  Status status = Status::ok;
  int next = position;
  const auto take_pair = [&](uint32_t & word) __attribute__((always_inline)) {
    const Pair pair = vld_get_nxt_rundec(syntax, shortcuts, bits, word);
    // Checked before the pair counts: on failure `next` has not moved and nothing is stored.
    status = bits.commit();
    if (status != Status::ok) [[unlikely]] {
      return false;
    }
    next += pair.run;
    // With 512 values and `next` at 510, a run of 1 fills the last place, and the block ends
    // without an end mark. A run of 2 lands on 512, which is corrupt if `limit` is 512 too.
    if (next >= end) [[unlikely]] {
      if (next >= limit && pair.run != end_of_block_run) status = Status::corrupt;
      return false;
    }
    store(next++, pair);
    return next < end;
  };
  for (bool goes_on = next < end; goes_on;) {
    uint32_t word = bits.word();
    goes_on = take_pair(word);
    if (goes_on) goes_on = take_pair(word);
  }
  position = next;
  input = bits;
  return status;
}

// The step of one band, ready to make coefficients of levels.
class BandStep {
 public:
  BandStep() = default;
  explicit BandStep(fast_float step) : mantissa_(step.mantissa) {
    // times() yields level * mantissa / 2^16, so this is the shift still missing to reach
    // coef_frac_bits. One of the two shifts is always 0, and the clamps keep both valid for 32
    // bits.
    const int exponent = 16 + coef_frac_bits - step.frac_bits;
    left_ = std::clamp(exponent, 0, 31);
    right_ = std::clamp(-exponent, 0, 31);
  }

  VEMO_INLINE int32_t times(int32_t level) const {
    return mul_high(level << 16, mantissa_) << left_ >> right_;
  }

 private:
  int32_t mantissa_ = 0;
  int left_ = 0;
  int right_ = 0;
};

}  // namespace

VEMO_CLONED Status zwmad_vld_dec_coeff_mono(const RunLevelSyntax& syntax, std::span<int32_t> levels,
                                            int& position, BitInput& bits) {
  const int count = static_cast<int>(levels.size());
  return vld_dec_runlevel(syntax, count, count, position, bits,
                          [&](int index, const Pair& pair) { levels[index] = pair.with_sign(pair.level); });
}

VEMO_CLONED Status zwmad_vld_recon_coeff_hi(const RunLevelSyntax& syntax, const Subframe& subframe,
                                            const ScaledMask& mask, fast_float qstep, int32_t* coef,
                                            int& position, BitInput& bits) {
  const int start = subframe.coef_start;
  int32_t* coded = coef + start;
  int band = -1;
  int band_end = 0;
  BandStep step;
  const auto store = [&](int index, const Pair& pair) {
    // The band is found afresh in each call, as `band_end` starts at 0. Bands without a level are
    // passed over, and a step is worked out once for a band that has one.
    if (index >= band_end) [[unlikely]] {
      while (index >= band_end) band_end = mask.end_of(++band) - start;
      step = BandStep(zwmad_calc_wquant(qstep, mask.mask.depth(band)));
    }
    coded[index] = pair.with_sign(step.times(pair.level));
  };
  // A run may overshoot the coded range as far as the subframe's size and still just end the
  // block.
  return vld_dec_runlevel(syntax, subframe.coef_end - start, subframe.size + 1 - start, position, bits,
                          store);
}

}  // namespace vemo::wma::standard
