// The decoder's hot loops.
//
// A complex array `z` has the real parts of its `points` values, then the imaginary ones; `points` is a power
// of two from 16 up. An array of twiddles has the cosines, then the sines, in Q31. Rotations are clockwise.
// They are written as differences of products, in which the products' downward bias cancels; summed over a
// long block it would reach the last bits of 16-bit output.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "common/fixed_point.h"
#include "common/kernel.h"
#include "common/table_math.h"
#include "ogg/decoder/formats.h"
#include "ogg/decoder/tables.h"

namespace vemo::vorbis {

namespace portable {
// Pairs the even lines with the odd ones from the other end, and rotates them.
void zvorbisd_pre_symmetry(const int32_t* lines, int32_t* z, int points, const int32_t* twiddles);
// One radix-2 stage over blocks of `size` points, 32 or more. Its sums and differences saturate.
void zvorbisd_genric_bfly(int32_t* z, int points, int size, const int32_t* twiddles);
// The stages over blocks of 32 and 16 values, which are 16 and 8 points.
void zvorbisd_bfly_32(int32_t* z, int points);
void zvorbisd_bfly_16(int32_t* z, int points);
// The rotation after the FFT.
void zvorbisd_imdct_step7(int32_t* z, int points, const int32_t* twiddles);
// Unfolds the points into the block's head and tail; see inverse_mdct.
void zvorbisd_imdct_step8(const int32_t* z, int32_t* block, int points);

// The `count` samples of the overlap that lie before `middle`, and those from it on. `count` is a multiple of
// 8, and `window` has twice as many values.
void zvorbisd_crosslap1(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count);
void zvorbisd_crosslap2(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count);

// Rounds and saturates; `count` is a multiple of 16.
void zvorbisd_output_to_pcm_16bit(const int32_t* samples, int16_t* pcm, int count);

// Multiplies the lines from x0 up to x1, or to `count` if that is less, by the gains along a floor's line.
// Heights are 0 to 255, and `base` is the slope, truncated.
void zvorbisd_render_line(int count, int x0, int x1, int y0, int y1, int base, int32_t* lines);
}  // namespace portable

namespace neon {
decltype(portable::zvorbisd_pre_symmetry) zvorbisd_pre_symmetry;
decltype(portable::zvorbisd_genric_bfly) zvorbisd_genric_bfly;
decltype(portable::zvorbisd_bfly_32) zvorbisd_bfly_32;
decltype(portable::zvorbisd_bfly_16) zvorbisd_bfly_16;
decltype(portable::zvorbisd_imdct_step7) zvorbisd_imdct_step7;
decltype(portable::zvorbisd_imdct_step8) zvorbisd_imdct_step8;
decltype(portable::zvorbisd_crosslap1) zvorbisd_crosslap1;
decltype(portable::zvorbisd_crosslap2) zvorbisd_crosslap2;
decltype(portable::zvorbisd_output_to_pcm_16bit) zvorbisd_output_to_pcm_16bit;
decltype(portable::zvorbisd_render_line) zvorbisd_render_line;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

// --- What the twins share ---

inline constexpr int shift_to_16_bits = sample_fraction_bits - 15;

// The twiddles of the stage over blocks of `Size` points.
template <int Size>
inline constexpr auto small_stage_twiddles = table_math::make_table<Size>([](int i) {
  const double turn = 2.0 * (i % (Size / 2)) / Size;
  return table_math::to_fixed(i < Size / 2 ? table_math::cos_pi(turn) : table_math::sin_pi(turn), 31);
});

// The gains along a line (Vorbis I, section 9.2.7). The standard's error term is kept as a fraction of the
// height. Rounded up, its step gives the same heights on any line of up to 2^16 values.
class LineGains {
 public:
  LineGains(int width, int y0, int y1, int base) {
    const int64_t fraction = std::abs(y1 - y0 - base * width) * one / width + 1;
    const bool falls = y1 < y0;
    height_ = y0 * one + (falls ? one - 1 : 0);
    step_ = base * one + (falls ? -fraction : fraction);
  }

  const int32_t& next() { return zvorbisd_tbl_flr_fromdb[std::exchange(height_, height_ + step_) >> 32]; }

 private:
  static constexpr int64_t one = int64_t{1} << 32;

  int64_t height_;  // Q32
  int64_t step_;
};

}  // namespace vemo::vorbis
