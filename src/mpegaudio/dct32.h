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

// out[n] = sum over k of in[k] cos(n (2k + 1) pi / 2N). The first stage wraps, the others saturate.
template <typename Signal, size_t N>
VEMO_INLINE std::array<Signal, N> dct(const std::array<Signal, N>& in) {
  if constexpr (N == 1) {
    return in;
  } else {
    std::array<Signal, N / 2> sums;
    std::array<Signal, N / 2> differences;
#pragma GCC unroll 16
    for (size_t k = 0; k < N / 2; ++k) {
      const Signal a = in[k];
      const Signal b = in[N - 1 - k];
      const Coefficient twiddle = zmp123d_tbl_sf_dct64_coef<N>[k];
      if constexpr (N == subbands) {
        sums[k] = a.wrapping_add(b);
        differences[k] = (a.wrapping_sub(b) * twiddle.mantissa).wrapping_shift_left(twiddle.shift);
      } else {
        sums[k] = a + b;
        differences[k] = (a - b) * twiddle.mantissa << twiddle.shift;
      }
    }

    const std::array<Signal, N / 2> even = dct(sums);
    const std::array<Signal, N / 2> odd = dct(differences);
    std::array<Signal, N> out;
#pragma GCC unroll 16
    for (size_t n = 0; n < N / 2; ++n) {
      out[2 * n] = even[n];
      out[2 * n + 1] = n + 1 < N / 2 ? odd[n] + odd[n + 1] : odd[n];
    }
    return out;
  }
}

}  // namespace vemo::mpegaudio
