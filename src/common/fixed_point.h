// Integer arithmetic that is defined for every operand. Qn is a signed 32-bit value with n fraction bits.
//
// A corrupt stream can drive any signal value to its limits, so signal arithmetic says here whether it wraps
// or saturates. The wrapping forms compile to the plain instruction.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vemo {

// --- Wrapping ---

template <typename T>
concept MachineWord = std::same_as<T, int32_t> || std::same_as<T, int64_t>;

template <MachineWord T>
constexpr T wrap_add(T a, std::type_identity_t<T> b) {
  return static_cast<T>(std::make_unsigned_t<T>(a) + std::make_unsigned_t<T>(b));
}

template <MachineWord T>
constexpr T wrap_sub(T a, std::type_identity_t<T> b) {
  return static_cast<T>(std::make_unsigned_t<T>(a) - std::make_unsigned_t<T>(b));
}

template <MachineWord T>
constexpr T wrap_mul(T a, std::type_identity_t<T> b) {
  return static_cast<T>(std::make_unsigned_t<T>(a) * std::make_unsigned_t<T>(b));
}

template <MachineWord T>
constexpr T wrap_neg(T a) {
  return wrap_sub<T>(0, a);
}

template <MachineWord T>
constexpr T wrap_abs(T a) {
  return a < 0 ? wrap_neg(a) : a;
}

// A 32-bit value whose operators wrap, so that a butterfly reads as its formula.
struct Wrapping {
  int32_t value;

  Wrapping() = default;
  constexpr Wrapping(int32_t initial) : value(initial) {}

  friend constexpr Wrapping operator+(Wrapping a, Wrapping b) { return wrap_add(a.value, b.value); }
  friend constexpr Wrapping operator-(Wrapping a, Wrapping b) { return wrap_sub(a.value, b.value); }
  friend constexpr Wrapping operator*(Wrapping a, Wrapping b) { return wrap_mul(a.value, b.value); }
  constexpr Wrapping operator-() const { return wrap_neg(value); }
  constexpr Wrapping operator<<(int count) const { return value << count; }
  constexpr Wrapping operator>>(int count) const { return value >> count; }
  constexpr Wrapping& operator+=(Wrapping other) { return *this = *this + other; }
  constexpr Wrapping& operator-=(Wrapping other) { return *this = *this - other; }
};

// --- Shifts by any count ---

// A count beyond the width, or a negative one, shifts everything out.
template <std::integral T>
constexpr T shift_left(T value, int count) {
  return static_cast<unsigned>(count) < 8 * sizeof(T) ? static_cast<T>(value << count) : T{0};
}

// Likewise; what remains of a signed value is its sign.
template <std::integral T>
constexpr T shift_right(T value, int count) {
  constexpr unsigned width = 8 * sizeof(T);
  if constexpr (std::is_signed_v<T>) return value >> std::min(static_cast<unsigned>(count), width - 1);
  return static_cast<unsigned>(count) < width ? static_cast<T>(value >> count) : T{0};
}

// value * 2^exponent: left for a positive exponent (wrapping), right for a negative one, as NEON's vshl.
template <std::integral T>
constexpr T shift_signed(T value, int exponent) {
  return exponent >= 0 ? shift_left(value, exponent) : shift_right(value, wrap_neg(exponent));
}

// The low `width` bits set; width is 0 to 32.
constexpr uint32_t low_mask(int width) { return shift_left(1U, width) - 1; }

// The low `width` bits of `field` as a two's complement number; width is 0 to 32.
constexpr int32_t sign_extend(uint32_t field, int width) {
  return shift_right(static_cast<int32_t>(shift_left(field, 32 - width)), 32 - width);
}

// --- Saturating ---

// Clamps into the range of a narrower type: saturate<int16_t>(x).
template <std::integral Narrow, std::signed_integral Wide>
constexpr Narrow saturate(Wide value) {
  using Limits = std::numeric_limits<Narrow>;
  return static_cast<Narrow>(std::min<Wide>(std::max<Wide>(value, Limits::min()), Limits::max()));
}

// Clamps into the range of a signed field of `Bits` bits.
template <int Bits>
constexpr int32_t saturate_bits(int32_t value) {
  return std::min(std::max(value, -(1 << (Bits - 1))), (1 << (Bits - 1)) - 1);
}

template <MachineWord T>
constexpr T saturating_add(T a, std::type_identity_t<T> b) {
  const T sum = wrap_add(a, b);
  return ((a ^ sum) & (b ^ sum)) < 0 ? (a >> (8 * sizeof(T) - 1)) ^ std::numeric_limits<T>::max() : sum;
}

template <MachineWord T>
constexpr T saturating_sub(T a, std::type_identity_t<T> b) {
  const T difference = wrap_sub(a, b);
  return ((a ^ b) & (a ^ difference)) < 0 ? (a >> (8 * sizeof(T) - 1)) ^ std::numeric_limits<T>::max()
                                          : difference;
}

// For any count from 0 up.
constexpr int32_t saturating_shift_left(int32_t value, int count) {
  return saturate<int32_t>(int64_t{value} << std::min(count, 32));
}

// Truncates towards zero, as ARM's conversion does: values out of range saturate and NaN gives 0.
template <std::signed_integral Integer, std::floating_point Float>
constexpr Integer truncate_to(Float value) {
  using Limits = std::numeric_limits<Integer>;
  constexpr auto lowest = static_cast<Float>(Limits::min());
  if (value >= -lowest) return Limits::max();
  if (value > lowest) return static_cast<Integer>(value);
  return value <= lowest ? Limits::min() : 0;
}

// --- Products ---

constexpr int64_t mul_wide(int32_t a, int32_t b) { return int64_t{a} * b; }

// The low 32 bits of `value` shifted right. Where no sign bit reaches them the shift is an unsigned one,
// because x86-64 has no signed one for vectors of this width.
template <int Shift>
constexpr int32_t shift_narrow(int64_t value) {
  if constexpr (Shift <= 32) return static_cast<int32_t>(static_cast<uint64_t>(value) >> Shift);
  return static_cast<int32_t>(value >> Shift);
}

// The high word of the product (smmul): Qm x Qn gives Q(m + n - 32).
constexpr int32_t mul_high(int32_t a, int32_t b) { return shift_narrow<32>(mul_wide(a, b)); }

// The product shifted right, truncated and wrapped to 32 bits. With Shift 31 this is NEON's vqdmulh unless
// both operands are -2^31.
template <int Shift>
constexpr int32_t mul_shift(int32_t a, int32_t b) {
  return shift_narrow<Shift>(mul_wide(a, b));
}

// The same, rounded to nearest. With Shift 31 this is vqrdmulh, with the same exception.
template <int Shift>
constexpr int32_t mul_shift_rounded(int32_t a, int32_t b) {
  return static_cast<int32_t>((mul_wide(a, b) + (int64_t{1} << (Shift - 1))) >> Shift);
}

// --- Bit counts ---

// The index of the highest set bit; -1 for 0.
constexpr int floor_log2(uint32_t value) { return 31 - std::countl_zero(value); }

// The smallest k with 2^k >= value; -1 for 0.
constexpr int ceil_log2(uint32_t value) { return value == 0 ? -1 : floor_log2(value - 1) + 1; }

// How far `value` can be shifted left without overflow; 31 for 0 and -1.
constexpr int headroom(int32_t value) {
  return std::countl_zero(static_cast<uint32_t>(value ^ (value >> 31))) - 1;
}

}  // namespace vemo
