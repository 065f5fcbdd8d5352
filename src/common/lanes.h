// Eight 32-bit values side by side, for the portable kernels that a compiler does not vectorise well by
// itself: those made of the upper words of products, or of transpositions.
//
//   with_lanes([=]<Lanes L>(L) {
//     for (int i = 0; i < count; i += lane_count) mul_high(L::load(a + i), L::load(b + i)).store(out + i);
//   });
//
// The operations are the compiler's generic vector ones and mean what their namesakes in fixed_point.h do;
// the operators wrap. On x86-64 the kernel is compiled a second time for AVX2, which VEMO_CLONED cannot do
// here, because a few instructions have to be named.
#pragma once

#include <array>
#include <cstdint>

#include "common/kernel.h"

#ifdef VEMO_HAS_CLONES
#include <immintrin.h>
#endif

namespace vemo {

inline constexpr int lane_count = 8;

namespace lanes_detail {

using Signed = int32_t __attribute__((vector_size(32)));
using Half = int32_t __attribute__((vector_size(16)));
using Unsigned = uint32_t __attribute__((vector_size(32)));
using SignedPairs = int64_t __attribute__((vector_size(32)));
using Pairs = uint64_t __attribute__((vector_size(32)));
using UnalignedSigned [[gnu::aligned(1), gnu::may_alias]] = Signed;
using UnalignedHalf [[gnu::aligned(1), gnu::may_alias]] = Half;

// The three operations for which GCC does not find the AVX2 instruction. Vectors go by reference, because the
// way in which they are passed depends on the processor.
struct AnyProcessor {
  VEMO_INLINE static void repeat(int32_t x, Signed& lanes) { lanes = Signed{} + x; }
  VEMO_INLINE static void join(const Half& low, const Half& high, Signed& lanes) {
    lanes = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
  }
  VEMO_INLINE static void multiply_even_lanes(const Signed& a, const Signed& b, Pairs& products) {
    products = Pairs((SignedPairs(Pairs(a) << 32) >> 32) * (SignedPairs(Pairs(b) << 32) >> 32));
  }
};

#ifdef VEMO_HAS_CLONES
struct Avx2 {
  [[gnu::target("avx2")]] static void repeat(int32_t x, Signed& lanes) {
    lanes = Signed(_mm256_set1_epi32(x));
  }
  [[gnu::target("avx2")]] static void join(const Half& low, const Half& high, Signed& lanes) {
    lanes = Signed(_mm256_set_m128i(__m128i(high), __m128i(low)));
  }
  [[gnu::target("avx2")]] static void multiply_even_lanes(const Signed& a, const Signed& b, Pairs& products) {
    products = Pairs(_mm256_mul_epi32(__m256i(a), __m256i(b)));
  }
};
#endif

template <typename Processor>
struct LanesOn {
  // Eight 64-bit values.
  struct Wide {
    Pairs even;
    Pairs odd;

    VEMO_INLINE Wide operator+(const Wide& b) const { return {even + b.even, odd + b.odd}; }
    VEMO_INLINE Wide operator-(const Wide& b) const { return {even - b.even, odd - b.odd}; }
    VEMO_INLINE Wide operator+(uint64_t b) const { return {even + b, odd + b}; }

    // As shift_narrow, by at most 32.
    template <int Shift>
    VEMO_INLINE LanesOn narrowed() const {
      return LanesOn{Signed(even >> Shift)}.template pick<0, 9, 2, 11, 4, 13, 6, 15>(
          {Signed(odd << (32 - Shift))});
    }
  };

  Signed value;

  VEMO_INLINE static LanesOn all(int32_t x) {
    LanesOn lanes;
    Processor::repeat(x, lanes.value);
    return lanes;
  }

  // `Width` values, at any address: all lanes, or half of them. A half is loaded into both halves.
  template <int Width = lane_count>
  VEMO_INLINE static LanesOn load(const int32_t* source) {
    if constexpr (Width < lane_count) return load_halves(source, source);
    return {*reinterpret_cast<const UnalignedSigned*>(source)};
  }
  template <int Width = lane_count>
  VEMO_INLINE void store(void* destination) const {
    if constexpr (Width < lane_count) {
      *static_cast<UnalignedHalf*>(destination) = __builtin_shufflevector(value, value, 0, 1, 2, 3);
    } else {
      *static_cast<UnalignedSigned*>(destination) = value;
    }
  }

  // --- Arithmetic ---

  VEMO_INLINE LanesOn operator+(const LanesOn& b) const {
    return {Signed(Unsigned(value) + Unsigned(b.value))};
  }
  VEMO_INLINE LanesOn operator-(const LanesOn& b) const {
    return {Signed(Unsigned(value) - Unsigned(b.value))};
  }
  VEMO_INLINE LanesOn operator-() const { return {Signed(-Unsigned(value))}; }
  VEMO_INLINE friend LanesOn wrap_mul(const LanesOn& a, const LanesOn& b) {
    return {Signed(Unsigned(a.value) * Unsigned(b.value))};
  }
  VEMO_INLINE LanesOn operator&(const LanesOn& b) const { return {value & b.value}; }
  VEMO_INLINE LanesOn operator|(const LanesOn& b) const { return {value | b.value}; }
  VEMO_INLINE LanesOn operator^(const LanesOn& b) const { return {value ^ b.value}; }
  VEMO_INLINE LanesOn operator<<(int count) const { return {Signed(Unsigned(value) << count)}; }
  // Each lane by its own count, below 32.
  VEMO_INLINE LanesOn operator<<(const LanesOn& counts) const {
    return {Signed(Unsigned(value) << Unsigned(counts.value))};
  }
  VEMO_INLINE LanesOn operator>>(int count) const { return {value >> count}; }

  VEMO_INLINE friend LanesOn min(const LanesOn& a, const LanesOn& b) {
    const Signed x = a.value;
    const Signed y = b.value;
    return {x < y ? x : y};
  }
  VEMO_INLINE friend LanesOn max(const LanesOn& a, const LanesOn& b) {
    const Signed x = a.value;
    const Signed y = b.value;
    return {x > y ? x : y};
  }

  VEMO_INLINE friend LanesOn wrap_abs(const LanesOn& a) { return max(a, -a); }

  // `a` is first limited to the range that `b` leaves it.
  VEMO_INLINE friend LanesOn saturating_add(const LanesOn& a, const LanesOn& b) {
    return min(max(a, all(INT32_MIN) - min(b, all(0))), all(INT32_MAX) - max(b, all(0))) + b;
  }
  VEMO_INLINE friend LanesOn saturating_sub(const LanesOn& a, const LanesOn& b) {
    return min(max(a, all(INT32_MIN) + max(b, all(0))), all(INT32_MAX) + min(b, all(0))) - b;
  }
  // By at most 31.
  VEMO_INLINE friend LanesOn saturating_shift_left(const LanesOn& a, int count) {
    const LanesOn shifted = max(a, all(INT32_MIN >> count)) << count;
    return {a.value > all(INT32_MAX >> count).value ? all(INT32_MAX).value : shifted.value};
  }

  VEMO_INLINE friend Wide mul_wide(const LanesOn& a, const LanesOn& b) {
    Wide products;
    Processor::multiply_even_lanes(a.value, b.value, products.even);
    Processor::multiply_even_lanes(a.odd_lanes().value, b.odd_lanes().value, products.odd);
    return products;
  }
  VEMO_INLINE friend Wide mul_wide(const LanesOn& a, int32_t b) {
    Wide products;
    Processor::multiply_even_lanes(a.value, all(b).value, products.even);
    Processor::multiply_even_lanes(a.odd_lanes().value, all(b).value, products.odd);
    return products;
  }
  VEMO_INLINE friend LanesOn mul_high(const LanesOn& a, const LanesOn& b) {
    return mul_wide(a, b).template narrowed<32>();
  }

  // --- Order ---

  // Lanes 8 to 15 are those of `next`.
  template <int... Lane>
  VEMO_INLINE LanesOn pick(const LanesOn& next) const {
    return {__builtin_shufflevector(value, next.value, Lane...)};
  }

  VEMO_INLINE LanesOn reversed() const { return pick<7, 6, 5, 4, 3, 2, 1, 0>(*this); }

  VEMO_INLINE friend LanesOn low_halves(const LanesOn& a, const LanesOn& b) {
    return a.pick<0, 1, 2, 3, 8, 9, 10, 11>(b);
  }
  VEMO_INLINE friend LanesOn high_halves(const LanesOn& a, const LanesOn& b) {
    return a.pick<4, 5, 6, 7, 12, 13, 14, 15>(b);
  }

  // a0 b0 a1 b1 ... a7 b7.
  VEMO_INLINE friend void store_zipped(const LanesOn& a, const LanesOn& b, int32_t* destination) {
    a.pick<0, 8, 1, 9, 2, 10, 3, 11>(b).store(destination);
    a.pick<4, 12, 5, 13, 6, 14, 7, 15>(b).store(destination + lane_count);
  }

  // The columns of a block of eight rows of four values. The rows lie `stride` values apart.
  using Columns = std::array<LanesOn, 4>;

  VEMO_INLINE static Columns load_columns(const int32_t* block, int stride) {
    Columns rows;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) rows[i] = load_halves(block + i * stride, block + (i + 4) * stride);
    return transposed_halves(rows);
  }

  // As load_columns, for rows that lie anywhere: the four values of each begin `offset` into it.
  VEMO_INLINE static Columns load_columns(const std::array<const int32_t*, lane_count>& rows, int offset) {
    Columns halves;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) halves[i] = load_halves(rows[i] + offset, rows[i + 4] + offset);
    return transposed_halves(halves);
  }

  VEMO_INLINE static void store_columns(const Columns& columns, int32_t* block, int stride) {
    const Columns rows = transposed_halves(columns);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      rows[i].template store<4>(block + i * stride);
      *reinterpret_cast<UnalignedHalf*>(block + (i + 4) * stride) =
          __builtin_shufflevector(rows[i].value, rows[i].value, 4, 5, 6, 7);
    }
  }

 private:
  VEMO_INLINE static LanesOn load_halves(const int32_t* low_source, const int32_t* high_source) {
    const Half low = *reinterpret_cast<const UnalignedHalf*>(low_source);
    const Half high = *reinterpret_cast<const UnalignedHalf*>(high_source);
    LanesOn lanes;
    Processor::join(low, high, lanes.value);
    return lanes;
  }

  // Transposes the four by four values in the lower halves, and those in the upper halves.
  VEMO_INLINE static Columns transposed_halves(const Columns& rows) {
    const LanesOn low01 = rows[0].template pick<0, 8, 1, 9, 4, 12, 5, 13>(rows[1]);
    const LanesOn low23 = rows[2].template pick<0, 8, 1, 9, 4, 12, 5, 13>(rows[3]);
    const LanesOn high01 = rows[0].template pick<2, 10, 3, 11, 6, 14, 7, 15>(rows[1]);
    const LanesOn high23 = rows[2].template pick<2, 10, 3, 11, 6, 14, 7, 15>(rows[3]);
    return {low01.pick<0, 1, 8, 9, 4, 5, 12, 13>(low23), low01.pick<2, 3, 10, 11, 6, 7, 14, 15>(low23),
            high01.pick<0, 1, 8, 9, 4, 5, 12, 13>(high23), high01.pick<2, 3, 10, 11, 6, 7, 14, 15>(high23)};
  }

  VEMO_INLINE LanesOn odd_lanes() const { return pick<1, 1, 3, 3, 5, 5, 7, 7>(*this); }
};

// Both call a copy of the kernel, whose captures can stay in registers whatever it stores.
template <typename Kernel>
[[gnu::noinline]] void run_anywhere(const Kernel& kernel) {
  Kernel{kernel}(LanesOn<AnyProcessor>{});
}

#ifdef VEMO_HAS_CLONES
template <typename Kernel>
[[gnu::target("avx2"), gnu::flatten]] void run_on_avx2(const Kernel& kernel) {
  Kernel{kernel}(LanesOn<Avx2>{});
}
#endif

}  // namespace lanes_detail

template <typename L>
concept Lanes = requires {
  typename L::Wide;
};

// Calls `kernel` with zeros of the type of lanes that suits the processor.
template <typename Kernel>
VEMO_INLINE void with_lanes(const Kernel& kernel) {
#ifdef VEMO_HAS_CLONES
  if (__builtin_cpu_supports("avx2")) return lanes_detail::run_on_avx2(kernel);
#endif
  lanes_detail::run_anywhere(kernel);
}

}  // namespace vemo
