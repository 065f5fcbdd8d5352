// The same stages as in transform_portable.cpp, on four points at a time.
#include <utility>

#include "wma/rotation_neon.h"
#include "wma/transform_kernels.h"

namespace vemo::wma::neon {
namespace {

// Each lane gets its own angle, from the four cosines and sines that start at n. With Q31 factors
// a Shift of 31 keeps the scale, and 32 halves the result.
template <Rounding Mode, int Shift>
VEMO_INLINE Complex4 turn_back_at(Complex4 z, Rotations twiddles, int n) {
  return turn_back<Mode, Shift>(z, vld1q_s32(twiddles.cos + n), vld1q_s32(twiddles.sin + n));
}

// Rounds to nearest: with Bits = 2, 5 becomes (5 + 2) >> 2 = 1 and 6 becomes 2. Shifting before
// the butterfly leaves headroom for its sums of four terms.
template <int Bits>
VEMO_INLINE Complex4 scaled_down(Complex4 z) {
  return {vrshrq_n_s32(z.re, Bits), vrshrq_n_s32(z.im, Bits)};
}

// The inputs of a butterfly lie a quarter of the array apart whatever the stride, so first, middle
// and last stages can share this.
template <int Bits>
VEMO_INLINE void load_butterfly(const int32_t* from, int points, Complex4 (&z)[4]) {
  for (int k = 0; k < 4; ++k) z[k] = scaled_down<Bits>(load_points(from + k * (points >> 2), points));
  butterfly(z);
}

// Both ends at once, since each has the other's imaginary parts.
template <Rounding Mode>
void pre_fft(const int32_t* x, int points, Rotations twiddles, int32_t* z) {
  // The two ends meet only if points is a multiple of 8: for 16 they are at 0 and 12, then at 4
  // and 8. With 12, the four points from 4 on would be left out.
  for (int low = 0, high = points - 4; low < high; low += 4, high -= 4) {
    const int32x4x2_t front = vld2q_s32(x + 2 * low);
    const int32x4x2_t back = vld2q_s32(x + 2 * high);
    // For 16 points and low = 0, back.val[1] holds x[25], x[27], x[29] and x[31]; reversed, that
    // is x[31 - 2n] for n = 0 to 3.
    store_points(z + low, points,
                 turn_back_at<Mode, 32>({front.val[0], reversed(back.val[1])}, twiddles, low));
    store_points(z + high, points,
                 turn_back_at<Mode, 32>({back.val[0], reversed(front.val[1])}, twiddles, high));
  }
}

// One transform, with a twiddle of its own in each lane.
template <Rounding Mode>
void first_stage(const int32_t* from, int32_t* to, int points, const int32_t* twiddles) {
  const int count = points / 4;
  // Goes by whole vectors, so count must be a multiple of 4; fewest_points sees to that.
  for (int p = 0; p < count; p += 4) {
    Complex4 z[4];
    load_butterfly<2>(from + p, points, z);
    for (int k = 1; k < 4; ++k) {
      z[k] =
          turn_back_at<Mode, 31>(z[k], {twiddles + (2 * k - 2) * count, twiddles + (2 * k - 1) * count}, p);
    }
    // The interleaving store puts result k of butterfly p at 4p + k, which leaves four interleaved
    // transforms for the next stage.
    vst4q_s32(to + 4 * p, (int32x4x4_t{z[0].re, z[1].re, z[2].re, z[3].re}));
    vst4q_s32(to + 4 * p + points, (int32x4x4_t{z[0].im, z[1].im, z[2].im, z[3].im}));
  }
}

// `stride` interleaved transforms, one in each lane.
template <Rounding Mode>
void middle_stage(const int32_t* from, int32_t* to, int points, int stride, const int32_t* twiddles) {
  const int count = points / 4 / stride;
  // The inner loop has moved `to` past result 0, and the results 1 to 3 fill the three strides
  // after it, which are skipped here.
  for (int p = 0; p < count; ++p, to += 3 * stride) {
    int32x2_t factors[6];
    // The lanes are at the same p of different transforms, so one twiddle is repeated in all of
    // them.
    for (int i = 0; i < 6; ++i) factors[i] = vld1_dup_s32(twiddles + i * count + p);
    const auto factor = [&](int i) { return vcombine_s32(factors[i], factors[i]); };
    for (const int32_t* end = from + stride; from != end; from += 4, to += 4) {
      Complex4 z[4];
      load_butterfly<2>(from, points, z);
      store_points(to, points, z[0]);
      for (int k = 1; k < 4; ++k) {
        store_points(to + k * stride, points, turn_back<Mode>(z[k], factor(2 * k - 2), factor(2 * k - 1)));
      }
    }
  }
}

// Can work in place, as each round writes just the places it has read. Dropping one bit instead of
// two gives the promised scale: for 64 points, 1/4 * 1/4 * 1/2 = 2/64.
void last_stage_of_4(int32_t* values, int points) {
  const int quarter = points / 4;
  for (int q = 0; q < quarter; q += 4) {
    Complex4 z[4];
    load_butterfly<1>(values + q, points, z);
    for (int k = 0; k < 4; ++k) store_points(values + q + k * quarter, points, z[k]);
  }
}

// Nothing is shifted out here: for 32 points the two stages before have scaled by 1/16, which is
// 2/32 already.
void last_stage_of_2(int32_t* values, int points) {
  for (int q = 0, half = points / 2; q < half; q += 4) {
    Complex4 a = load_points(values + q, points);
    Complex4 b = load_points(values + q + half, points);
    butterfly(a, b);
    store_points(values + q, points, a);
    store_points(values + q + half, points, b);
  }
}

template <Rounding Mode>
int32_t* fft(int32_t* z, int points, const int32_t* twiddles) {
  int32_t* from = z + 2 * points;
  int32_t* to = z;
  first_stage<Mode>(z, from, points, twiddles + fft_stage_offset(points));
  int length = points / 4;
  // From a power of two, length ends at 4 or 2. With 64 points the data goes to the upper half,
  // then back to z, and z is returned; with 16 no middle stage runs and the result stays in the
  // upper half.
  for (int stride = 4; length > 4; length /= 4, stride *= 4, std::swap(from, to)) {
    middle_stage<Mode>(from, to, points, stride, twiddles + fft_stage_offset(length));
  }
  length == 4 ? last_stage_of_4(from, points) : last_stage_of_2(from, points);
  return from;
}

template <Rounding Mode>
uint32_t post_fft(const int32_t* z, int points, Rotations twiddles, int32_t* x) {
  int32x4_t magnitudes = vdupq_n_s32(0);
  for (int low = 0, high = points - 4; low < high; low += 4, high -= 4) {
    const Complex4 front = turn_back_at<Mode, 31>(load_points(z + low, points), twiddles, low);
    const Complex4 back = turn_back_at<Mode, 31>(load_points(z + high, points), twiddles, high);
    vst2q_s32(x + 2 * low, (int32x4x2_t{front.re, vnegq_s32(reversed(back.im))}));
    vst2q_s32(x + 2 * high, (int32x4x2_t{back.re, vnegq_s32(reversed(front.im))}));
    // The OR has the same highest bit as the largest magnitude: 5 | 9 = 13, which takes four bits
    // like 9.
    magnitudes |= vabsq_s32(front.re) | vabsq_s32(front.im) | vabsq_s32(back.re) | vabsq_s32(back.im);
  }
  const int32x2_t halves = vget_low_s32(magnitudes) | vget_high_s32(magnitudes);
  return static_cast<uint32_t>(vget_lane_s32(halves, 0) | vget_lane_s32(halves, 1));
}

// The first stage of a smaller FFT does not fill a vector.
constexpr int fewest_points = 16;

}  // namespace

void zwmad_pre_fft(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::nearest>(x, size / 2, twiddles, z);
}

void zwmad_pre_fft_std(const int32_t* x, int size, Rotations twiddles, int32_t* z) {
  pre_fft<Rounding::down>(x, size / 2, twiddles, z);
}

int32_t* zwmad_fft(int32_t* z, int points, const int32_t* twiddles) {
  // With 8 points a first stage would have only two butterflies, half a vector.
  return (points < fewest_points ? portable::zwmad_fft : fft<Rounding::nearest>)(z, points, twiddles);
}

int32_t* zwmad_fft_std(int32_t* z, int points, const int32_t* twiddles) {
  return (points < fewest_points ? portable::zwmad_fft_std : fft<Rounding::down>)(z, points, twiddles);
}

uint32_t zwmad_post_fft(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::nearest>(z, size / 2, twiddles, x);
}

uint32_t zwmad_post_fft_std(int32_t* z, int size, Rotations twiddles, int32_t* x) {
  return post_fft<Rounding::down>(z, size / 2, twiddles, x);
}

void zwmad_flip_coeff(int32_t* x, int size) {
  for (int32_t* high = x + size - 4; x < high; x += 4, high -= 4) {
    // Kept in a register because the next store overwrites these four values.
    const int32x4_t front = vld1q_s32(x);
    vst1q_s32(x, reversed(vld1q_s32(high)));
    vst1q_s32(high, reversed(front));
  }
}

}  // namespace vemo::wma::neon
