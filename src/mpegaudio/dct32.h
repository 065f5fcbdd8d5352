// The DCT of the synthesis filter bank, by Lee's factorisation, for any Signal type (see signal.h).
#pragma once

#include <array>

#include "common/kernel.h"
#include "mpegaudio/arithmetic.h"
#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

// The twiddles of the stage that halves a transform of N points.
template <size_t N>
inline constexpr auto zmp123d_tbl_sf_dct64_coef = table_math::make_table<N / 2>([](int k) {
  return Coefficient::of(half_secant((2 * k + 1) / (2.0 * N)));
});

// Value n becomes the sum over k of values[k] cos(n (2k + 1) pi / 2N). The first stage wraps, the others
// saturate.
template <typename Signal, size_t N>
VEMO_INLINE void dct(std::array<Signal, N>& values) {
  if constexpr (N > 1) {
    std::array<Signal, N / 2> even;
    std::array<Signal, N / 2> odd;
#pragma GCC unroll 16
    for (size_t k = 0; k < N / 2; ++k) {
      const Signal a = values[k];
      const Signal b = values[N - 1 - k];
      const Coefficient twiddle = zmp123d_tbl_sf_dct64_coef<N>[k];
      if constexpr (N == subbands) {
        even[k] = a.wrapping_add(b);
        odd[k] = (a.wrapping_sub(b) * twiddle.mantissa).wrapping_shift_left(twiddle.shift);
      } else {
        even[k] = a + b;
        odd[k] = (a - b) * twiddle.mantissa << twiddle.shift;
      }
    }

    dct(even);
    dct(odd);
#pragma GCC unroll 16
    for (size_t n = 0; n < N / 2; ++n) {
      values[2 * n] = even[n];
      values[2 * n + 1] = n + 1 < N / 2 ? odd[n] + odd[n + 1] : odd[n];
    }
  }
}

}  // namespace vemo::mpegaudio
