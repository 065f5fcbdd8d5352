/*
 * Steers the gain towards a bit budget, one attempt at a time: the caller codes with gain() and
 * passes the cost to advance, until that returns false. Too many bits move the gain up, too few
 * move it down. The step comes from a table of slopes and is halved into the known bracket when it
 * would overshoot. Once patience runs out, the search settles for a fit or for a small overflow
 * that the credit covers.
 */
#include "aac/encoder/gain_search.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vemo::aac::encoder {
namespace {

constexpr int32_t upward_bias = 25'600;  // of a slope

// Steps of gain for each bit of excess, Q31. Once the budget is bracketed the steps are more careful.
int32_t slope_at(int gain, bool is_bracketed) {
  // The first range that reaches the gain applies, so the gain must not exceed max_gain. At 150
  // the slope is about 0.0065, or 6.5 steps for 1,000 bits of excess.
  struct Range {
    int last_gain;
    int32_t slope;
  };
  constexpr Range ranges[] = {
      {144, 8'301'484}, {159, 13'979'044}, {170, 21'225'728}, {180, 32'116'691}, {max_gain, 32'641'751}};
  const int32_t slope = std::ranges::lower_bound(ranges, gain, {}, &Range::last_gain)->slope;
  return is_bracketed ? slope - slope / 8 : slope;
}

// Added to a step when time is up and nothing has come near the budget.
int leap_at(int gain) {
  if (gain < 110) return 15;
  return gain < 130 ? 5 : 2;
}

}  // namespace

// The tolerance is 3/32 of the budget: 300 bits for 3,200.
GainSearch::GainSearch(const Terms& terms, int first_gain)
    : terms_(terms),
      tolerance_((terms.budget >> 5) + (terms.budget >> 4)),
      gain_(std::max(terms.floor, first_gain)) {}

bool GainSearch::advance(int bits) {
  ++attempts_;
  const int excess = bits - terms_.budget;
  return excess > 0 ? after_overflow(excess) : after_fit(excess);
}

bool GainSearch::after_overflow(int excess) {
  // Repeated moves in one direction lengthen the step by one more each time.
  repeats_ = last_move_ == Move::up ? repeats_ + 1 : 0;
  highest_overflowing_ = std::max(highest_overflowing_, gain_);
  int step = 1;
  if (excess < 2 * tolerance_ && excess < terms_.credit) {
    acceptable_ = gain_;
  } else {
    step = std::max(mul_shift_rounded<31>(slope_at(gain_, has_fitted_) + upward_bias, excess), 1) + repeats_;
  }
  if (gain_ == max_gain || (is_end_game() && acceptable_ != 0)) return false;

  const int room = lowest_fitting_ - gain_;
  if (is_end_game()) {
    step = has_come_near_ ? room : step + leap_at(gain_);
  } else if (step >= room) {
    // With a fit at 160 and an overflow at 150, a step of 12 would pass the fit, so 5 is taken.
    step = room >> 1;
  }
  move(Move::up, step);
  return true;
}

bool GainSearch::after_fit(int excess) {
  repeats_ = last_move_ == Move::down ? repeats_ + 1 : 0;
  has_fitted_ = true;
  if (gain_ < lowest_fitting_) {
    lowest_fitting_ = gain_;
    has_come_near_ |= excess > -4 * tolerance_;
  }
  if (excess > -tolerance_ || (is_end_game() && acceptable_ == 0)) return false;

  // In the end game this goes back to the overflow noted as acceptable.
  int step = acceptable_ - gain_;
  if (!is_end_game()) {
    const int room = highest_overflowing_ - gain_;
    step = std::min(mul_shift_rounded<31>(slope_at(gain_, highest_overflowing_ != 0), excess), -1) - repeats_;
    if (step <= room) step = room >> 1;
  }
  move(Move::down, step);
  return true;
}

void GainSearch::move(Move direction, int step) {
  last_move_ = direction;
  gain_ += step;
  // Adding the attempt count keeps later falls below the floor from landing on the same gain
  // again.
  if (gain_ < terms_.floor) gain_ = terms_.floor + attempts_;
  gain_ = std::min(gain_, max_gain);
}

}  // namespace vemo::aac::encoder
