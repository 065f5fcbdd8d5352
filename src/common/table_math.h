// Elementary functions for building constant tables at compile time. They use only IEEE double arithmetic, so
// every compiler and processor gets the same table, and they are good to a few units in the last place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace vemo::table_math {

inline constexpr double pi = std::numbers::pi;

constexpr double abs(double x) { return x < 0 ? -x : x; }

// To the nearest integer, halves away from zero.
constexpr int64_t round(double x) { return static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5); }

constexpr int64_t floor(double x) {
  const auto truncated = static_cast<int64_t>(x);
  return truncated - (static_cast<double>(truncated) > x);
}

// x * 2^exponent.
constexpr double ldexp(double x, int exponent) {
  for (; exponent > 0; --exponent) x *= 2;
  for (; exponent < 0; ++exponent) x /= 2;
  return x;
}

// sin(pi * x); exact at multiples of one half.
constexpr double sin_pi(double x) {
  const int64_t quadrant = round(2 * x);
  const double angle = (x - static_cast<double>(quadrant) / 2) * pi;
  const bool is_cosine = quadrant & 1;
  double series = 1;
  for (int n = is_cosine ? 20 : 21; n > 1; n -= 2) series = 1 - series * angle * angle / (n * (n - 1));
  const double value = is_cosine ? series : series * angle;
  return quadrant & 2 ? -value : value;
}

constexpr double cos_pi(double x) { return sin_pi(x + 0.5); }
constexpr double sin(double x) { return sin_pi(x / pi); }
constexpr double cos(double x) { return cos_pi(x / pi); }

// Exact for whole x.
constexpr double exp2(double x) {
  const int64_t whole = round(x);
  const double rest = (x - static_cast<double>(whole)) * std::numbers::ln2;
  double series = 1;
  for (int n = 16; n > 0; --n) series = 1 + series * rest / n;
  return ldexp(series, static_cast<int>(whole));
}

// x > 0. Exact for powers of two.
constexpr double log2(double x) {
  int exponent = 0;
  for (; x > std::numbers::sqrt2; x /= 2) ++exponent;
  for (; x < std::numbers::sqrt2 / 2; x *= 2) --exponent;
  const double ratio = (x - 1) / (x + 1);
  double series = 0;
  for (int n = 25; n > 0; n -= 2) series = 1.0 / n + series * ratio * ratio;
  return exponent + 2 * ratio * series * std::numbers::log2e;
}

constexpr double exp(double x) { return exp2(x * std::numbers::log2e); }
constexpr double log(double x) { return log2(x) * std::numbers::ln2; }

// base >= 0.
constexpr double pow(double base, double exponent) { return base == 0 ? 0 : exp2(exponent * log2(base)); }

constexpr double sqrt(double x) {
  if (x <= 0) return 0;
  const double estimate = pow(x, 0.5);
  return (estimate + x / estimate) / 2;
}

// x in Q`fraction_bits`, rounded to nearest and saturated, so that 1.0 in Q31 is 2^31 - 1.
constexpr int32_t to_fixed(double x, int fraction_bits) {
  const double scaled = x * static_cast<double>(int64_t{1} << fraction_bits);
  if (scaled >= INT32_MAX) return INT32_MAX;
  return scaled <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(round(scaled));
}

// {entry(0), entry(1), ..., entry(Size - 1)}.
template <size_t Size, typename Entry>
constexpr auto make_table(Entry entry) {
  std::array<decltype(entry(0)), Size> table{};
  for (size_t i = 0; i < Size; ++i) table[i] = entry(static_cast<int>(i));
  return table;
}

}  // namespace vemo::table_math
