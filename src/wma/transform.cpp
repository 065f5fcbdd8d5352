/*
 * Computes the DCT-IV in fixed point as a rotation, a complex FFT of half the size and a second
 * rotation, and derives the DST-IV from it. One driver serves two sets of kernels and applies the
 * part of the scale that they do not. The tables and the work buffer belong to the Transform,
 * whose allocate must succeed before any transform runs. Calls that share a Transform also share
 * its work buffer, so they cannot overlap.
 */
#include "wma/transform.h"

#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::wma {
namespace {

// The angles (first + n * step) pi: `count` cosines, then as many sines. The recurrence in double precision
// stays well within Q31, and gives the same table on every processor.
void fill_rotations(int32_t* table, int count, double first, double step) {
  using namespace table_math;
  const double step_cos = cos_pi(step);
  const double step_sin = sin_pi(step);
  double cosine = cos_pi(first);
  double sine = sin_pi(first);
  for (int n = 0; n < count; ++n) {
    table[n] = truncate_to<int32_t>(cosine * 0x1p31);
    table[count + n] = truncate_to<int32_t>(sine * 0x1p31);
    // exchange stores the new cosine and hands back the old one, which the new sine needs.
    sine = sine * step_cos + std::exchange(cosine, cosine * step_cos - sine * step_sin) * step_sin;
  }
}

struct Kernels {
  decltype(&kernel::zwmad_pre_fft) pre_fft;
  decltype(&kernel::zwmad_fft) fft;
  decltype(&kernel::zwmad_post_fft) post_fft;
};

// The OR has the same top bit as the largest magnitude, which is all that apply_gain needs to find
// the headroom.
uint32_t or_magnitude(const int32_t* x, int size) {
  uint32_t bits = 0;
  for (int i = 0; i < size; ++i) bits |= static_cast<uint32_t>(wrap_abs(x[i]));
  return bits;
}

// Applies as much of `gain` as x has room for. Returns the left shift that remains to be done.
int apply_gain(int32_t* x, int size, double gain) {
  // Splits the gain into a fraction and a power of two: 3 becomes 0.75 and a shift of 2.
  int shift = 0;
  for (; gain > 1; gain /= 2) ++shift;
  const int32_t mantissa = truncate_to<int32_t>(gain * 0x1p31);
  // Shifting before the product keeps low bits that rounding would drop. The top bit may rise to
  // bit 29: from bit 28, a shift of 2 is split into 1 now and 1 later.
  const int early_shift = std::clamp(29 - floor_log2(or_magnitude(x, size)), 0, shift);
  for (int i = 0; i < size; ++i) x[i] = mul_shift_rounded<31>(x[i] << early_shift, mantissa);
  return shift - early_shift;
}

uint32_t dct4(const Kernels& kernels, Transform& transform, int32_t* x, double scale, int size) {
  // The three kernels together scale by 2 / size.
  const double gain = scale * size / 2;
  // Size 256 with a scale of 1/128 gives a gain of 1 and skips this pass; 3/128 gives 3.
  const int late_shift = gain == 1 ? 0 : apply_gain(x, size, gain);
  const Rotations twiddles = transform.twiddles(size);
  kernels.pre_fft(x, size, twiddles, transform.work());
  int32_t* spectrum = kernels.fft(transform.work(), size / 2, transform.fft_twiddles());
  const uint32_t magnitude = kernels.post_fft(spectrum, size, twiddles, x);
  // The rest of the shift waits until the kernels are done, as their input had no room for it.
  if (late_shift > 0) {
    for (int i = 0; i < size; ++i) x[i] = shift_left(x[i], late_shift);
  }
  return shift_left(magnitude, late_shift);
}

}  // namespace

bool Transform::allocate(int largest_size) {
  if (!twiddles_.allocate(2 * largest_size) || !windows_.allocate(2 * largest_size) ||
      !fft_twiddles_.allocate(fft_stage_offset(largest_size)) || !work_.allocate(2 * largest_size)) {
    return false;
  }
  // The table for a size starts at that offset and has as many entries, half cosines and half
  // sines. Size 16 fills 16 to 31 and 32 follows directly, so twice the largest size holds them
  // all.
  for (int size = min_window_size; size <= largest_size; size *= 2) {
    fill_rotations(&twiddles_[size], size / 2, 1.0 / (8 * size), 1.0 / size);
    fill_rotations(&windows_[size], size / 2, 1.0 / (4 * size), 1.0 / (2 * size));
  }
  for (int points = min_transform_size / 2; points <= largest_size / 2; points *= 2) {
    // Each stage has three sets of factors, for one, two and three times the base angle. A set
    // takes points / 2 entries: for 8 points they start 0, 4 and 8 past the stage's offset.
    for (int k = 1; k < 4; ++k) {
      fill_rotations(&fft_twiddles_[fft_stage_offset(points) + (k - 1) * points / 2], points / 4, 0,
                     2.0 * k / points);
    }
  }
  return true;
}

uint32_t zwmad_dct4_std(Transform& transform, int32_t* x, float scale, int size) {
  return dct4({kernel::zwmad_pre_fft_std, kernel::zwmad_fft_std, kernel::zwmad_post_fft_std}, transform, x,
              scale, size);
}

uint32_t zwmad_audct4(Transform& transform, int32_t* x, int32_t scale, int size) {
  return dct4({kernel::zwmad_pre_fft, kernel::zwmad_fft, kernel::zwmad_post_fft}, transform, x,
              scale * 0x1p-30, size);
}

uint32_t zwmad_audst4(Transform& transform, int32_t* x, int32_t scale, int size, bool flip) {
  if (flip) kernel::zwmad_flip_coeff(x, size);
  const uint32_t magnitude = zwmad_audct4(transform, x, scale, size);
  // Reversing the input of a DCT-IV and negating its odd outputs gives the DST-IV. The signs do
  // not affect the magnitude already returned.
  for (int i = 1; i < size; i += 2) x[i] = wrap_neg(x[i]);
  return magnitude;
}

}  // namespace vemo::wma
