// The FFT is Stockham's, in radix 4: each stage reads one array and writes the other, and the result comes
// out in order. A stage works on `Stride` interleaved transforms; as a constant it lets the compiler
// vectorise.
#include <algorithm>

#include "wma/rotation.h"
#include "wma/transform_kernels.h"

namespace vemo::wma::portable {
namespace {

using Point = Complex<Wrapping>;

constexpr int largest_stride = 1024;

// Always rounded: the bias of truncation would add up over the stages, all of it in the first output.
template <int Bits>
VEMO_INLINE Point scaled_down(Wrapping re, Wrapping im) {
  constexpr int32_t half = 1 << (Bits - 1);
  return {(re + half) >> Bits, (im + half) >> Bits};
}

template <Rounding Mode, int Shift>
VEMO_INLINE void turn_all(int32_t* __restrict re, int32_t* __restrict im, int count, Rotations twiddles) {
  for (int n = 0; n < count; ++n) {
    const Point turned = turn_back<Mode, Shift>({re[n], im[n]}, twiddles.cos[n], twiddles.sin[n]);
    re[n] = turned.re.value;
    im[n] = turned.im.value;
  }
}

template <Rounding Mode>
VEMO_INLINE void pre_fft(const int32_t* __restrict x, int points, Rotations twiddles, int32_t* __restrict re,
                         int32_t* __restrict im) {
  for (int n = 0; n < points; ++n) {
    re[n] = x[2 * n];
    im[points - 1 - n] = x[2 * n + 1];
  }
  turn_all<Mode, 32>(re, im, points, twiddles);
}

template <Rounding Mode, int Stride>
VEMO_INLINE void twiddled_stage(const int32_t* __restrict from, int32_t* __restrict re,
                                int32_t* __restrict im, int points, const int32_t* __restrict twiddles) {
  const int quarter = points / 4;
  const int count = quarter / Stride;
  for (int p = 0; p < count; ++p) {
    for (int q = 0; q < Stride; ++q) {
      Point z[4];
      for (int k = 0; k < 4; ++k) {
        const int32_t* source = from + Stride * p + q + k * quarter;
        z[k] = scaled_down<2>(source[0], source[points]);
      }
      butterfly(z[0], z[1], z[2], z[3]);
      for (int k = 1; k < 4; ++k) {
        z[k] = turn_back<Mode>(z[k], twiddles[(2 * k - 2) * count + p], twiddles[(2 * k - 1) * count + p]);
      }
      for (int k = 0; k < 4; ++k) {
        re[Stride * (4 * p + k) + q] = z[k].re.value;
        im[Stride * (4 * p + k) + q] = z[k].im.value;
      }
    }
  }
}

// The last stage needs no twiddles, works in place and drops one bit less than the others.
template <int Stride>
VEMO_INLINE void last_stage_of_4(int32_t* values) {
  for (int q = 0; q < Stride; ++q) {
    Point z[4];
    for (int k = 0; k < 4; ++k) z[k] = scaled_down<1>(values[k * Stride + q], values[(4 + k) * Stride + q]);
    butterfly(z[0], z[1], z[2], z[3]);
    for (int k = 0; k < 4; ++k) {
      values[k * Stride + q] = z[k].re.value;
      values[(4 + k) * Stride + q] = z[k].im.value;
    }
  }
}

template <int Stride>
VEMO_INLINE void last_stage_of_2(int32_t* values) {
  for (int32_t* part : {values, values + 2 * Stride}) {
    for (int q = 0; q < Stride; ++q) {
      const int32_t difference = wrap_sub(part[q], part[Stride + q]);
      part[q] = wrap_add(part[q], part[Stride + q]);
      part[Stride + q] = difference;
    }
  }
}

template <Rounding Mode, int Stride = 1>
VEMO_INLINE int32_t* stages(int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  const int length = points / Stride;
  if constexpr (Stride < largest_stride) {
    if (length > 4) {
      twiddled_stage<Mode, Stride>(from, to, to + points, points, twiddles + fft_stage_offset(length));
      return stages<Mode, 4 * Stride>(to, from, points, twiddles);
    }
  }
  length == 4 ? last_stage_of_4<Stride>(from) : last_stage_of_2<Stride>(from);
  return from;
}

template <Rounding Mode>
VEMO_INLINE uint32_t post_fft(int32_t* re, int32_t* im, int points, Rotations twiddles,
                              int32_t* __restrict x) {
  turn_all<Mode, 31>(re, im, points, twiddles);
  uint32_t magnitude = 0;
  for (int n = 0; n < points; ++n) {
    const int32_t even = re[n];
    const int32_t odd = wrap_neg(im[points - 1 - n]);
    x[2 * n] = even;
    x[2 * n + 1] = odd;
    magnitude |= static_cast<uint32_t>(wrap_abs(even) | wrap_abs(odd));
  }
  return magnitude;
}

VEMO_INLINE void swap_mirrored(int32_t* __restrict low, int32_t* __restrict high, int count) {
  for (int i = 0; i < count; ++i) std::swap(low[i], high[count - 1 - i]);
}

}  // namespace

VEMO_CLONED void zwmad_pre_fft(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::nearest>(x, size / 2, twiddles, z, z + size / 2);
}

VEMO_CLONED void zwmad_pre_fft_std(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::down>(x, size / 2, twiddles, z, z + size / 2);
}

VEMO_CLONED int32_t* zwmad_fft(int32_t* z, int points, const int32_t* twiddles) {
  return stages<Rounding::nearest>(z, z + 2 * points, points, twiddles);
}

VEMO_CLONED int32_t* zwmad_fft_std(int32_t* z, int points, const int32_t* twiddles) {
  return stages<Rounding::down>(z, z + 2 * points, points, twiddles);
}

VEMO_CLONED uint32_t zwmad_post_fft(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::nearest>(z, z + size / 2, size / 2, twiddles, x);
}

VEMO_CLONED uint32_t zwmad_post_fft_std(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::down>(z, z + size / 2, size / 2, twiddles, x);
}

VEMO_CLONED void zwmad_flip_coeff(int32_t* x, int size) { swap_mirrored(x, x + size / 2, size / 2); }

}  // namespace vemo::wma::portable
