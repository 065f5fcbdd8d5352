// The FFT is Stockham's, in radix 4: each stage reads one array and writes the other, and the result comes
// out in order. A stage works on `stride` interleaved transforms.
#include <algorithm>

#include "wma/rotation_lanes.h"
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

template <Rounding Mode, int Shift, Lanes L>
VEMO_INLINE Complex8<L> turned(const Complex8<L>& z, Rotations twiddles, int n) {
  return turn_back<Mode, Shift>(z, L::load(twiddles.cos + n), L::load(twiddles.sin + n));
}

template <Rounding Mode>
void pre_fft(const int32_t* x, int points, Rotations twiddles, int32_t* z) {
  with_lanes([=]<Lanes L>(L) {
    for (int n = 0; n < points; n += lane_count)
      store_points(z + n, points, turned<Mode, 32>(load_folded<L>(x, points, n), twiddles, n));
  });
}

// Of a stage with `count` butterflies in each transform, for their result k.
VEMO_INLINE Rotations twiddles_of_result(const int32_t* twiddles, int count, int k) {
  return {twiddles + (2 * k - 2) * count, twiddles + (2 * k - 1) * count};
}

// The only stage with twiddles of a transform that is too short to fill the lanes.
template <Rounding Mode>
void short_stage(const int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  const int count = points / 4;
  for (int p = 0; p < count; ++p) {
    Point z[4];
    for (int k = 0; k < 4; ++k) z[k] = scaled_down<2>(from + p + k * count, points);
    butterfly(z);
    store(to + 4 * p, points, z[0]);
    for (int k = 1; k < 4; ++k) {
      const auto [cos, sin] = twiddles_of_result(twiddles, count, k);
      store(to + 4 * p + k, points, turn_back<Mode>(z[k], cos[p], sin[p]));
    }
  }
}

// The butterflies whose first points are the eight at `from`. `spread` gives their twiddles from a row.
template <Rounding Mode, Lanes L>
VEMO_INLINE void twiddled_butterflies(const int32_t* from, int points, const int32_t* twiddles, int count,
                                      auto spread, Complex8<L> (&z)[4]) {
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const auto [re, im] = load_points<L>(from + k * (points / 4), points);
    z[k] = {(re + L::all(2)) >> 2, (im + L::all(2)) >> 2};
  }
  butterfly(z);
#pragma GCC unroll 3
  for (int k = 1; k < 4; ++k) {
    const auto [cos, sin] = twiddles_of_result(twiddles, count, k);
    z[k] = turn_back<Mode>(z[k], spread(cos), spread(sin));
  }
}

// The lanes hold eight butterflies of the one transform.
template <Rounding Mode>
void first_stage(const int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    const int count = points / 4;
    const auto spread = [](const int32_t* row) { return L::load(row); };
    for (int p = 0; p < count; p += lane_count) {
      Complex8<L> z[4];
      twiddled_butterflies<Mode>(from + p, points, twiddles + p, count, spread, z);
      store_side_by_side(to + 4 * p, points, z);
    }
  });
}

// The lanes hold two butterflies of each of four transforms.
template <Rounding Mode>
void second_stage(const int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    constexpr int stride = 4;
    const int count = points / 4 / stride;
    // The two values too many are at worst the first of the next longer stage.
    const auto spread = [](const int32_t* row) {
      const L four = L::template load<4>(row);
      return four.template pick<0, 0, 0, 0, 5, 5, 5, 5>(four);
    };
    for (int p = 0; p < count; p += 2) {
      Complex8<L> z[4];
      twiddled_butterflies<Mode>(from + stride * p, points, twiddles + p, count, spread, z);
#pragma GCC unroll 2
      for (int k = 0; k < 4; k += 2) {
        const Complex8<L>& a = z[k];
        const Complex8<L>& b = z[k + 1];
        int32_t* at = to + stride * (4 * p + k);
        store_points(at, points, Complex8<L>{low_halves(a.re, b.re), low_halves(a.im, b.im)});
        store_points(at + 4 * stride, points, Complex8<L>{high_halves(a.re, b.re), high_halves(a.im, b.im)});
      }
    }
  });
}

// The lanes hold the same butterfly of eight transforms.
template <Rounding Mode>
void later_stage(const int32_t* from, int32_t* to, int points, int stride, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    const int count = points / 4 / stride;
    const auto spread = [](const int32_t* row) { return L::all(*row); };
    for (int p = 0; p < count; ++p) {
      for (int q = 0; q < stride; q += lane_count) {
        Complex8<L> z[4];
        twiddled_butterflies<Mode>(from + stride * p + q, points, twiddles + p, count, spread, z);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) store_points(to + stride * (4 * p + k) + q, points, z[k]);
      }
    }
  });
}

// The last stage needs no twiddles, works in place and drops one bit less than the others.
VEMO_CLONED void last_stage_of_4(int32_t* values, int points) {
  const int quarter = points / 4;
  VEMO_INDEPENDENT
  for (int q = 0; q < quarter; ++q) {
    Point z[4];
    for (int k = 0; k < 4; ++k) z[k] = scaled_down<1>(values + q + k * quarter, points);
    butterfly(z);
    for (int k = 0; k < 4; ++k) store(values + q + k * quarter, points, z[k]);
  }
}

VEMO_CLONED void last_stage_of_2(int32_t* values, int points) {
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
int32_t* fft(int32_t* from, int points, const int32_t* twiddles) {
  int32_t* to = from + 2 * points;
  int length = points;
  for (int stride = 1; length > 4; length /= 4, stride *= 4, std::swap(from, to)) {
    const int32_t* stage_twiddles = twiddles + fft_stage_offset(length);
    if (points < 4 * lane_count) {
      short_stage<Mode>(from, to, points, stage_twiddles);
    } else if (stride == 1) {
      first_stage<Mode>(from, to, points, stage_twiddles);
    } else if (stride == 4) {
      second_stage<Mode>(from, to, points, stage_twiddles);
    } else {
      later_stage<Mode>(from, to, points, stride, stage_twiddles);
    }
  }
  length == 4 ? last_stage_of_4(from, points) : last_stage_of_2(from, points);
  return from;
}

template <Rounding Mode>
uint32_t post_fft(const int32_t* z, int points, Rotations twiddles, int32_t* x) {
  uint32_t magnitude = 0;
  with_lanes([=, &magnitude]<Lanes L>(L) {
    L magnitudes = {};
    for (int n = 0; n < points / 2; n += lane_count) {
      const int m = points - lane_count - n;
      const auto low = turned<Mode, 31>(load_points<L>(z + n, points), twiddles, n);
      const auto high = turned<Mode, 31>(load_points<L>(z + m, points), twiddles, m);
      store_zipped(low.re, -high.im.reversed(), x + 2 * n);
      store_zipped(high.re, -low.im.reversed(), x + 2 * m);
      magnitudes = magnitudes | wrap_abs(low.re) | wrap_abs(low.im) | wrap_abs(high.re) | wrap_abs(high.im);
    }
    for (int lane = 0; lane < lane_count; ++lane) magnitude |= static_cast<uint32_t>(magnitudes.value[lane]);
  });
  return magnitude;
}

VEMO_INLINE void swap_mirrored(int32_t* __restrict low, int32_t* __restrict high, int count) {
  for (int i = 0; i < count; ++i) std::swap(low[i], high[count - 1 - i]);
}

}  // namespace

void zwmad_pre_fft(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::nearest>(x, size / 2, twiddles, z);
}

void zwmad_pre_fft_std(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::down>(x, size / 2, twiddles, z);
}

int32_t* zwmad_fft(int32_t* z, int points, const int32_t* twiddles) {
  return fft<Rounding::nearest>(z, points, twiddles);
}

int32_t* zwmad_fft_std(int32_t* z, int points, const int32_t* twiddles) {
  return fft<Rounding::down>(z, points, twiddles);
}

uint32_t zwmad_post_fft(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::nearest>(z, size / 2, twiddles, x);
}

uint32_t zwmad_post_fft_std(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::down>(z, size / 2, twiddles, x);
}

VEMO_CLONED void zwmad_flip_coeff(int32_t* x, int size) { swap_mirrored(x, x + size / 2, size / 2); }

}  // namespace vemo::wma::portable
