// The two loops that both variants of the coefficient code share. A variant brings a class with
//
//   uint32_t vec4(BitInput&), vec2(BitInput&), vec1(BitInput&)   packed magnitudes, or vector_escape
//   Pair pair(BitInput&)
//   Status commit(BitInput&, int position)                       ends an element; the next starts at
//   `position`
#pragma once

#include "wma/fast_float.h"
#include "wma/pro/levels.h"

namespace vemo::wma::pro {

// Four magnitudes of 15 would pack to this same value, so a vec4 table cannot give them directly.
inline constexpr uint32_t vector_escape = 0xFFFF;
// Smaller magnitudes have symbols of their own; an escaped value of 5 means 105.
inline constexpr uint32_t first_escaped_magnitude = 100;

// Level 0 marks the first two symbols of a run-level code, and the run is then the symbol.
struct Pair {
  int run;
  uint32_t level;
};

// The sign is the top bit of `word`, and 1 for positive.
VEMO_INLINE int32_t with_sign(uint32_t magnitude, uint32_t word) {
  // All ones for a set top bit, else zero. For magnitude 5 the next line then gives -1 - ~5 = 5,
  // or 0 - 5 = -5, without a branch.
  const auto positive = static_cast<uint32_t>(static_cast<int32_t>(word) >> 31);
  return static_cast<int32_t>(positive - (magnitude ^ positive));
}

template <typename Codes>
VEMO_INLINE uint32_t read_magnitude(Codes& codes, BitInput& bits) {
  const uint32_t magnitude = codes.vec1(bits);
  return magnitude != vector_escape ? magnitude : first_escaped_magnitude + zwmadp_get_esc_val(bits);
}

template <typename Codes>
VEMO_INLINE std::array<uint32_t, 2> read_two_magnitudes(Codes& codes, BitInput& bits) {
  // Four bits each, the first on top: 0x3A is 3 and 10. After an escape each magnitude has its own
  // code, which may escape again.
  const uint32_t packed = codes.vec2(bits);
  if (packed != vector_escape) return {packed >> 4, packed & 15};
  const uint32_t first = read_magnitude(codes, bits);
  return {first, read_magnitude(codes, bits)};
}

template <typename Codes>
VEMO_INLINE std::array<uint32_t, 4> read_four_magnitudes(Codes& codes, BitInput& bits) {
  // 0x1203 is 1, 2, 0, 3. An escape falls back to two codes of two, each with its own escape.
  const uint32_t packed = codes.vec4(bits);
  if (packed != vector_escape) return {packed >> 12, packed >> 8 & 15, packed >> 4 & 15, packed & 15};
  const auto low = read_two_magnitudes(codes, bits);
  const auto high = read_two_magnitudes(codes, bits);
  return {low[0], low[1], high[0], high[1]};
}

template <typename Codes>
VEMO_INLINE Status read_vectors(Codes codes, const LevelSyntax& syntax, LevelProgress& progress,
                                int32_t* levels, BitInput& input) {
  const int end = std::min(syntax.count, 4 * syntax.vec_count.value_or(syntax.count));
  // Without a vector count, more than count / 256 zeros in a row end the phase: more than 8 for
  // 2048 levels. With a count, the limit is too high to be passed.
  const int longest_run = syntax.vec_count ? syntax.count : syntax.count / 256;
  const int shift = syntax.shift;
  BitInput bits = input;
  Status status = Status::ok;
  int position = progress.position;
  // The zeros already standing before `position`, so that a run goes on across calls. Position 12
  // with a coded_end of 9 gives 3.
  int run = position - progress.coded_end;
  for (int longest = 0; position < end && longest <= longest_run; position += 4) {
    const auto magnitudes = read_four_magnitudes(codes, bits);
    // The signs follow the four magnitudes, one bit for each that is not zero. This copy is
    // shifted in step with the reader.
    uint32_t signs = bits.word();
    int new_run = run;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      const uint32_t has_sign = magnitudes[i] != 0;
      levels[position + i] = with_sign(magnitudes[i] << shift, signs);
      signs <<= has_sign;
      bits.skip(has_sign);
      // The mask is all ones for a zero level, which lengthens the run, and 0 for any other, which
      // restarts it.
      new_run = (new_run + 1) & (static_cast<int>(has_sign) - 1);
      // The longest run is kept, so one that passes the limit ends the phase even if a level
      // follows in the same vector.
      longest = std::max(longest, new_run);
    }
    status = codes.commit(bits, position + 4);
    // Leaves before `run` and `position` move on, so progress stays at the last committed vector
    // and a repeated call writes these four again.
    if (status != Status::ok) [[unlikely]] {
      break;
    }
    run = new_run;
  }
  progress.position = position;
  progress.coded_end = position - run;
  input = bits;
  return status;
}

template <typename Codes>
VEMO_INLINE Status read_pairs(Codes codes, const LevelSyntax& syntax, LevelProgress& progress,
                              int32_t* levels, BitInput& input) {
  const int count = syntax.count;
  const int shift = syntax.shift;
  BitInput bits = input;
  Status status = Status::ok;
  int position = progress.position;
  while (position < count) {
    Pair pair = codes.pair(bits);
    if (pair.level == 0) [[unlikely]] {
      if (pair.run == end_symbol) {
        status = codes.commit(bits, position);
        break;
      }
      pair.level = zwmadp_get_esc_val(bits);
      // The escaped level comes before its run, so these two reads cannot change places.
      pair.run = zwmadp_get_run_esc(zwmad_log2(count - 1) + 1, bits);
      if (pair.run < 0) {
        status = bits.fail(Status::corrupt);
        break;
      }
    }
    const int32_t level = with_sign(pair.level << shift, bits.word());
    // The run counts the zeros before the level: position 100 and run 3 put it at 103, and the
    // next pair starts from 104.
    const int place = position + pair.run;
    bits.skip(1);
    status = codes.commit(bits, place + 1);
    // The element is committed before its place is judged. A place of exactly `count` ends the
    // channel without storing the level; one beyond it is refused.
    if (status != Status::ok || place >= count) [[unlikely]] {
      if (status == Status::ok && place > count) status = Status::not_allowed;
      break;
    }
    levels[place] = level;
    position = place + 1;
  }
  // The last pair always ends on its level, so both are equal. If no pair was taken, the coded_end
  // of the vector phase must stand.
  if (position != progress.position) progress.coded_end = progress.position = position;
  input = bits;
  return status;
}

// The two phases of the adaptive variant.
Status zwmadp_get_nxt_run_dec_rl(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                 BitInput& bits);
// This one reads the pairs; the one above, for all its similar name, reads the vectors.
Status zwmadp_get_nxt_run_dec_rl_loop(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                      BitInput& bits);

}  // namespace vemo::wma::pro
