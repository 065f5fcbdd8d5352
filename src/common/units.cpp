/*
 * Scales 64-bit values by a fraction. The plain product is used where it fits; otherwise the
 * magnitudes go through a slower 128-bit style computation, and the sign is put back at the end.
 */
#include "common/units.h"

#include <algorithm>

namespace vemo {
namespace {

// Negated as unsigned, since INT64_MIN has no positive counterpart in int64_t.
uint64_t magnitude(int64_t value) { return value < 0 ? 0 - static_cast<uint64_t>(value) : value; }

// a * b / divisor for operands of at most 2^63, by long multiplication on (quotient, remainder) pairs.
// Results from 2^63 up come back as at least 2^63.
uint64_t wide_rescale(uint64_t a, uint64_t b, uint64_t divisor) {
  constexpr uint64_t too_large = uint64_t{1} << 63;
  uint64_t whole = 0;
  if (__builtin_mul_overflow(a / divisor, b, &whole) || whole >= too_large) return too_large;

  const uint64_t rest = a % divisor;
  uint64_t quotient = 0;
  uint64_t remainder = 0;
  const auto add_to_remainder = [&](uint64_t term) {
    remainder += term;
    if (remainder < divisor) return;
    remainder -= divisor;
    ++quotient;
  };
  // Takes b from its top bit down. For rest 2, b 5 and divisor 3, the pair goes (0, 2), (1, 1),
  // (3, 1), and 10 / 3 is 3.
  for (int bit = 63; bit >= 0; --bit) {
    quotient *= 2;
    add_to_remainder(remainder);
    if (b >> bit & 1) add_to_remainder(rest);
  }
  return whole + quotient;
}

}  // namespace

int64_t rescale(int64_t value, int64_t multiplier, int64_t divisor) {
  if (divisor == 0) return 0;
  int64_t product = 0;
  // INT64_MIN is left to the slow path because dividing it by -1 overflows.
  if (!__builtin_mul_overflow(value, multiplier, &product) && product != INT64_MIN) return product / divisor;

  const uint64_t wide = wide_rescale(magnitude(value), magnitude(multiplier), magnitude(divisor));
  const auto result = static_cast<int64_t>(std::min<uint64_t>(wide, INT64_MAX));
  return ((value < 0) ^ (multiplier < 0) ^ (divisor < 0)) ? -result : result;
}

}  // namespace vemo
