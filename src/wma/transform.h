// The DCT-IV and DST-IV, and the tables that they and the windows need.
#pragma once

#include <cstdint>

#include "common/memory.h"
#include "wma/transform_kernels.h"

namespace vemo::wma {

inline constexpr int min_transform_size = 16;
inline constexpr int min_window_size = 8;

// Tables for every power of two up to a largest size, and room to work in.
class Transform {
 public:
  [[nodiscard]] bool allocate(int largest_size);

  // The angles (8n + 1) pi / (8 size), for n < size / 2.
  Rotations twiddles(int size) const { return {&twiddles_[size], &twiddles_[size + size / 2]}; }
  // The angles (2n + 1) pi / (4 length), for n < length / 2. A sine window rises through the sines, and on
  // through the cosines taken backwards.
  Rotations window(int length) const { return {&windows_[length], &windows_[length + length / 2]}; }
  const int32_t* fft_twiddles() const { return fft_twiddles_.data(); }
  int32_t* work() { return work_.data(); }

 private:
  AlignedBuffer<int32_t> twiddles_;
  AlignedBuffer<int32_t> windows_;
  AlignedBuffer<int32_t> fft_twiddles_;
  AlignedBuffer<int32_t> work_;
};

// These work in place on `size` values, a power of two from min_transform_size up, and are fastest with a
// scale of 2 / size. They return the bitwise OR of the magnitudes of the results.

// x becomes scale * DCT-IV(x). Products are truncated.
uint32_t zwmad_dct4_std(Transform& transform, int32_t* x, float scale, int size);
// The same with a positive Q30 scale. Products are rounded, for the sake of 24-bit streams.
uint32_t zwmad_audct4(Transform& transform, int32_t* x, int32_t scale, int size);
// With `flip`, x becomes scale * DST-IV(x); without, the input is taken in reverse order.
uint32_t zwmad_audst4(Transform& transform, int32_t* x, int32_t scale, int size, bool flip);

}  // namespace vemo::wma
