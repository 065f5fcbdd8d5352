// The search for a global gain that meets a budget. It sees only the bits that each attempt costs.
#pragma once

#include <cstdint>

#include "aac/encoder/quantiser.h"

namespace vemo::aac::encoder {

class GainSearch {
 public:
  struct Terms {
    int budget;
    int floor;       // the lowest gain that may be tried
    int patience;    // with this many attempts the search settles for what it can get
    int32_t credit;  // in the reservoir; an excess that is small and less than this can be accepted
  };

  GainSearch(const Terms& terms, int first_gain);

  int gain() const { return gain_; }
  // Takes the cost of gain(). False if that is the result; otherwise gain() is the next one to try.
  bool advance(int bits);

 private:
  enum class Move : uint8_t { none, up, down };

  bool after_overflow(int excess);
  bool after_fit(int excess);
  void move(Move direction, int step);
  bool is_end_game() const { return attempts_ >= terms_.patience; }

  Terms terms_;
  int tolerance_;
  int gain_;
  int attempts_ = 0;
  Move last_move_ = Move::none;
  int repeats_ = 0;  // of the last move's direction

  bool has_fitted_ = false;
  bool has_come_near_ = false;
  int lowest_fitting_ = max_gain;
  int highest_overflowing_ = 0;  // 0 for none, as is the next
  int acceptable_ = 0;           // overflows a little, which the reservoir can pay for
};

}  // namespace vemo::aac::encoder
