/*
 * Implements the kernels on generic lanes, with plain loops where no lanes are needed. One
 * template, radix2_stage, serves the large FFT stages, which saturate, and the two small ones,
 * which wrap. The rotations and both halves of the overlap go through difference_of_products, so
 * that function decides their rounding, which has to agree with the NEON twins.
 */
#include <algorithm>

#include "common/lane_points.h"
#include "ogg/decoder/kernels.h"

namespace vemo::vorbis::portable {
namespace {

// The difference of two Q31 products, each without its lowest bit.
template <Lanes L>
VEMO_INLINE L difference_of_products(const L& a, const L& a_factor, const L& b, const L& b_factor) {
  // The upper half of a product with a Q31 factor is half the wanted value, and the shift after
  // the subtraction restores the scale: 100 times one half gives 25, then 50.
  return (mul_high(a, a_factor) - mul_high(b, b_factor)) << 1;
}

// The real parts of `twiddles` are cosines, the imaginary ones sines.
template <Lanes L>
VEMO_INLINE Complex8<L> rotated(const Complex8<L>& z, const Complex8<L>& twiddles) {
  const auto& [cos, sin] = twiddles;
  // With the sine negated, the real part is re * cos + im * sin, still formed as a difference.
  return {difference_of_products(z.re, cos, z.im, -sin), difference_of_products(z.im, cos, z.re, sin)};
}

// A template argument of radix2_stage, so the choice is made at compile time and not in the loop.
enum class Overflow : uint8_t { wraps, saturates };

// `Width` butterflies at a time.
template <Overflow Mode, int Width>
void radix2_stage(int32_t* z, int points, int size, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    const int half = size / 2;
    // `size` must divide `points`, or the comparison with != would miss the end; both are powers
    // of two. `Width` must likewise divide half a block.
    for (int32_t* block = z; block != z + points; block += size) {
      for (int k = 0; k < half; k += Width) {
        const auto a = load_points<L, Width>(block + k, points);
        const auto b = load_points<L, Width>(block + half + k, points);
        Complex8<L> sum = a + b;
        Complex8<L> difference = a - b;
        // Replaces the wrapped results from above. The inputs are still in `a` and `b`, as nothing
        // has been stored yet.
        if constexpr (Mode == Overflow::saturates) {
          sum = {saturating_add(a.re, b.re), saturating_add(a.im, b.im)};
          difference = {saturating_sub(a.re, b.re), saturating_sub(a.im, b.im)};
        }
        store_points<Width>(block + k, points, sum);
        store_points<Width>(block + half + k, points,
                            rotated(difference, load_points<L, Width>(twiddles + k, half)));
      }
    }
  });
}

template <int Size>
void small_stage(int32_t* z, int points) {
  // The width is half a block, so the inner loop runs once per block: 8 butterflies for 16 points,
  // 4 for 8 points.
  radix2_stage<Overflow::wraps, Size / 2>(z, points, Size, small_stage_twiddles<Size>.data());
}

}  // namespace

void zvorbisd_pre_symmetry(const int32_t* lines, int32_t* z, int points, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    for (int k = 0; k < points; k += lane_count)
      store_points(z + k, points,
                   rotated(load_folded<L>(lines, points, k), load_points<L>(twiddles + k, points)));
  });
}

void zvorbisd_genric_bfly(int32_t* z, int points, int size, const int32_t* twiddles) {
  radix2_stage<Overflow::saturates, lane_count>(z, points, size, twiddles);
}

void zvorbisd_bfly_32(int32_t* z, int points) { small_stage<16>(z, points); }
void zvorbisd_bfly_16(int32_t* z, int points) { small_stage<8>(z, points); }

void zvorbisd_imdct_step7(int32_t* z, int points, const int32_t* twiddles) {
  with_lanes([=]<Lanes L>(L) {
    for (int k = 0; k < points; k += lane_count)
      store_points(z + k, points,
                   rotated(load_points<L>(z + k, points), load_points<L>(twiddles + k, points)));
  });
}

VEMO_CLONED void zvorbisd_imdct_step8(const int32_t* z, int32_t* block, int points) {
  // For 16 points, the first turn writes -im[0] and re[15] to the head and -re[0] and im[15] to
  // the tail; the last one, k = 7, ends the head with -im[7] and re[8]. The turns are independent
  // only while `z` and `block` are separate buffers.
  const int32_t* const im = z + points;
  int32_t* const tail = block + points;
  VEMO_INDEPENDENT
  for (ptrdiff_t k = 0; k < points / 2; ++k) {
    block[2 * k] = wrap_neg(im[k]);
    block[2 * k + 1] = z[points - 1 - k];
    tail[2 * k] = wrap_neg(z[k]);
    tail[2 * k + 1] = im[points - 1 - k];
  }
}

void zvorbisd_crosslap1(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count) {
  with_lanes([=]<Lanes L>(L) {
    for (int i = 0; i < count; i += lane_count) {
      const L rising = L::load(window + count + i);
      const L falling = L::load(window + count - lane_count - i).reversed();
      // Negating the falling factor makes this a sum of the two weighted blocks.
      const L samples = difference_of_products(L::load(tail + i), rising, L::load(head + i), -falling);
      // Vector i holds samples that run away from the middle, so it is reversed and stored below
      // it.
      samples.reversed().store(middle - lane_count - i);
    }
  });
}

void zvorbisd_crosslap2(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count) {
  with_lanes([=]<Lanes L>(L) {
    for (int i = 0; i < count; i += lane_count) {
      const L rising = L::load(window + count + i);
      const L falling = L::load(window + count - lane_count - i).reversed();
      // The window factors change places compared with zvorbisd_crosslap1, and the head is
      // subtracted, as it is negated in this half.
      difference_of_products(L::load(tail + i), falling, L::load(head + i), rising).store(middle + i);
    }
  });
}

VEMO_CLONED void zvorbisd_output_to_pcm_16bit(const int32_t* samples, int16_t* pcm, int count) {
  for (int i = 0; i < count; ++i) {
    // Shifts by 8, adds 1 and shifts once more, which rounds like adding 256 before a shift by 9
    // but cannot overflow near the top of the range: 768 gives 3, then 4, then 2.
    pcm[i] = saturate<int16_t>(((samples[i] >> (shift_to_16_bits - 1)) + 1) >> 1);
  }
}

void zvorbisd_render_line(int count, int x0, int x1, int y0, int y1, int base, int32_t* lines) {
  // Divides by the width, so x1 must be above x0. The slope comes from the whole line even if
  // `count` cuts it short.
  LineGains gains(x1 - x0, y0, y1, base);
  for (int x = x0; x < std::min(count, x1); ++x) lines[x] = mul_shift<gain_shift>(lines[x], gains.next());
}

}  // namespace vemo::vorbis::portable
