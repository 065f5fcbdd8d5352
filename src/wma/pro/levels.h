// The entropy code of one channel's quantised spectrum: vectors of four for as long as it is dense, and then
// pairs of a run of zeros and a level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wma/band_layout.h"
#include "wma/bit_input.h"

namespace vemo::wma::pro {

struct AdaptiveCodes;

// The symbols of a run-level code.
inline constexpr int escape_symbol = 0;
inline constexpr int end_symbol = 1;
inline constexpr int first_pair_symbol = 2;

struct LevelSyntax {
  const BandLayout* bands;
  int count;                      // of levels, a multiple of four
  int shift;                      // to the left, of each
  std::optional<int> vec_count;   // without it, a long run of zeros ends the vectors
  const AdaptiveCodes* adaptive;  // null for the fixed variant
};

// Where the reading of a channel stands; as constructed before each.
struct LevelProgress {
  enum class State : uint8_t { table_index, vectors, pairs };
  struct TableChoice {
    int index = 0;
    int end_band = 0;
  };

  State state = State::table_index;
  int position = 0;                    // of the next level
  int coded_end = 0;                   // just behind the last that was not zero
  bool uses_ss = false;                // fixed variant: which run-level code
  std::array<TableChoice, 4> choices;  // adaptive variant: for each kind of code
};

// Reads into `levels`, which start as zeros. Status::not_allowed for a run or a choice of tables that leads
// beyond the end.
Status zwmadp_get_nxt_run_dec_vec_tbl_idx(const LevelSyntax& syntax, LevelProgress& progress, int32_t* levels,
                                          BitInput& bits);

// Clears `levels` and reads them from a field that is all there. What leads beyond the end is a corruption.
Status zwmadp_bp_get_nxt_run_dec_rl(const LevelSyntax& syntax, int32_t* levels, BitInput& bits);

// A number of 8, 16, 24 or 31 bits, as part of an element.
VEMO_INLINE uint32_t zwmadp_get_esc_val(BitInput& bits) {
  if (!bits.flag()) return bits.read(8);
  if (!bits.flag()) return bits.read(16);
  if (!bits.flag()) return bits.read(24);
  const uint32_t high = bits.read(24);
  return high << 7 | bits.read(7);
}

// A run of zeros, as part of an element. Negative for the prefix that has no meaning.
VEMO_INLINE int zwmadp_get_run_esc(int width, BitInput& bits) {
  if (!bits.flag()) return 0;
  if (!bits.flag()) return bits.number(2) + 1;
  return bits.flag() ? -1 : bits.number(width) + 4;
}

}  // namespace vemo::wma::pro
