// The FFT is Stockham's, in radix 4: each stage reads one array and writes the other, and the result comes
// out in order. A stage works on `stride` interleaved transforms.
#include <algorithm>

#include "wma/rotation.h"
#include "wma/transform_kernels.h"

namespace vemo::wma::portable {
namespace {

// Always rounded: the bias of truncation would add up over the stages, all of it in the first output.
template <int Bits>
VEMO_INLINE Point scaled_down(const int32_t* at, int points) {
  constexpr int32_t half = 1 << (Bits - 1);
  return {wrap_add(at[0], half) >> Bits, wrap_add(at[points], half) >> Bits};
}

VEMO_INLINE void store(int32_t* at, int points, Point z) {
  at[0] = z.re.value;
  at[points] = z.im.value;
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

// Butterfly p of transform q.
template <Rounding Mode>
VEMO_INLINE void twiddled_butterfly(const int32_t* from, int32_t* to, int points, int stride,
                                    const int32_t* twiddles, int p, int q) {
  const int count = points / 4 / stride;
  Point z[4];
  for (int k = 0; k < 4; ++k) z[k] = scaled_down<2>(from + stride * p + q + k * (points / 4), points);
  butterfly(z);
  for (int k = 1; k < 4; ++k) {
    z[k] = turn_back<Mode>(z[k], twiddles[(2 * k - 2) * count + p], twiddles[(2 * k - 1) * count + p]);
  }
  for (int k = 0; k < 4; ++k) store(to + stride * (4 * p + k) + q, points, z[k]);
}

// While the transforms are too few to fill a vector, the compiler is to vectorise along them.
template <Rounding Mode, int... Q>
VEMO_INLINE void early_stage(const int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  constexpr int stride = sizeof...(Q);
  const int count = points / 4 / stride;
  VEMO_INDEPENDENT
  for (int p = 0; p < count; ++p) (twiddled_butterfly<Mode>(from, to, points, stride, twiddles, p, Q), ...);
}

template <Rounding Mode>
VEMO_INLINE void later_stage(const int32_t* from, int32_t* to, int points, int stride,
                             const int32_t* __restrict twiddles) {
  for (int p = 0; p < points / 4 / stride; ++p) {
    VEMO_INDEPENDENT
    for (int q = 0; q < stride; ++q) twiddled_butterfly<Mode>(from, to, points, stride, twiddles, p, q);
  }
}

// The last stage needs no twiddles, works in place and drops one bit less than the others.
VEMO_INLINE void last_stage_of_4(int32_t* values, int points) {
  const int quarter = points / 4;
  VEMO_INDEPENDENT
  for (int q = 0; q < quarter; ++q) {
    Point z[4];
    for (int k = 0; k < 4; ++k) z[k] = scaled_down<1>(values + q + k * quarter, points);
    butterfly(z);
    for (int k = 0; k < 4; ++k) store(values + q + k * quarter, points, z[k]);
  }
}

VEMO_INLINE void last_stage_of_2(int32_t* values, int points) {
  const int half = points / 2;
  VEMO_INDEPENDENT
  for (int q = 0; q < half; ++q) {
    Point a = {values[q], values[points + q]};
    Point b = {values[half + q], values[points + half + q]};
    butterfly(a, b);
    store(values + q, points, a);
    store(values + half + q, points, b);
  }
}

template <Rounding Mode>
VEMO_INLINE int32_t* fft(int32_t* from, int points, const int32_t* twiddles) {
  int32_t* to = from + 2 * points;
  int length = points;
  for (int stride = 1; length > 4; length /= 4, stride *= 4, std::swap(from, to)) {
    const int32_t* stage_twiddles = twiddles + fft_stage_offset(length);
    if (stride == 1) {
      early_stage<Mode, 0>(from, to, points, stage_twiddles);
    } else if (stride == 4) {
      early_stage<Mode, 0, 1, 2, 3>(from, to, points, stage_twiddles);
    } else {
      later_stage<Mode>(from, to, points, stride, stage_twiddles);
    }
  }
  length == 4 ? last_stage_of_4(from, points) : last_stage_of_2(from, points);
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
  return fft<Rounding::nearest>(z, points, twiddles);
}

VEMO_CLONED int32_t* zwmad_fft_std(int32_t* z, int points, const int32_t* twiddles) {
  return fft<Rounding::down>(z, points, twiddles);
}

VEMO_CLONED uint32_t zwmad_post_fft(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::nearest>(z, z + size / 2, size / 2, twiddles, x);
}

VEMO_CLONED uint32_t zwmad_post_fft_std(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::down>(z, z + size / 2, size / 2, twiddles, x);
}

VEMO_CLONED void zwmad_flip_coeff(int32_t* x, int size) { swap_mirrored(x, x + size / 2, size / 2); }

}  // namespace vemo::wma::portable
