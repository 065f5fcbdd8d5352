#include <algorithm>

#include "ogg/decoder/kernels.h"

namespace vemo::vorbis::portable {
namespace {

// The difference of two Q31 products, each without its lowest bit. It is taken before the products are
// narrowed, which halves the shuffling in vector code; the ones in the low word keep it from borrowing.
int32_t difference_of_products(int32_t a, int32_t a_factor, int32_t b, int32_t b_factor) {
  const uint64_t first = static_cast<uint64_t>(mul_wide(a, a_factor)) | UINT32_MAX;
  const auto high = static_cast<uint32_t>((first - static_cast<uint64_t>(mul_wide(b, b_factor))) >> 32);
  return static_cast<int32_t>(high << 1);
}

void store_rotated(int32_t re, int32_t im, int32_t cos, int32_t sin, int32_t& out_re, int32_t& out_im) {
  out_re = difference_of_products(re, cos, im, wrap_neg(sin));
  out_im = difference_of_products(im, cos, re, sin);
}

template <auto Add, auto Subtract>
void radix2_stage(int32_t* z, ptrdiff_t points, ptrdiff_t size, const int32_t* twiddles) {
  const ptrdiff_t half = size / 2;
  for (int32_t* re = z; re != z + points; re += size) {
    int32_t* const im = re + points;
    VEMO_INDEPENDENT
#pragma GCC unroll 1  // unrolled first, the small stages vectorise badly
    for (ptrdiff_t k = 0; k < half; ++k) {
      const int32_t re0 = re[k], re1 = re[half + k], im0 = im[k], im1 = im[half + k];
      re[k] = Add(re0, re1);
      im[k] = Add(im0, im1);
      store_rotated(Subtract(re0, re1), Subtract(im0, im1), twiddles[k], twiddles[half + k], re[half + k],
                    im[half + k]);
    }
  }
}

template <int Size>
void small_stage(int32_t* z, int points) {
  radix2_stage<wrap_add<int32_t>, wrap_sub<int32_t>>(z, points, Size, small_stage_twiddles<Size>.data());
}

}  // namespace

VEMO_CLONED void zvorbisd_pre_symmetry(const int32_t* lines, int32_t* z, int points,
                                       const int32_t* twiddles) {
  // The odd lines pass through the imaginary parts, as a compiler vectorises only these simple patterns.
  int32_t* const im = z + points;
  VEMO_INDEPENDENT
  for (ptrdiff_t k = 0; k < points; ++k) {
    z[k] = lines[2 * k];
    im[points - 1 - k] = lines[2 * k + 1];
  }
  zvorbisd_imdct_step7(z, points, twiddles);
}

VEMO_CLONED void zvorbisd_genric_bfly(int32_t* z, int points, int size, const int32_t* twiddles) {
  radix2_stage<saturating_add<int32_t>, saturating_sub<int32_t>>(z, points, size, twiddles);
}

VEMO_CLONED void zvorbisd_bfly_32(int32_t* z, int points) { small_stage<16>(z, points); }
VEMO_CLONED void zvorbisd_bfly_16(int32_t* z, int points) { small_stage<8>(z, points); }

VEMO_CLONED void zvorbisd_imdct_step7(int32_t* z, int points, const int32_t* twiddles) {
  int32_t* const im = z + points;
  VEMO_INDEPENDENT
  for (ptrdiff_t k = 0; k < points; ++k) {
    store_rotated(z[k], im[k], twiddles[k], twiddles[points + k], z[k], im[k]);
  }
}

VEMO_CLONED void zvorbisd_imdct_step8(const int32_t* z, int32_t* block, int points) {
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

VEMO_CLONED void zvorbisd_crosslap1(int32_t* middle, const int32_t* tail, const int32_t* head,
                                    const int32_t* window, int count) {
  window += count;
  VEMO_INDEPENDENT
  for (ptrdiff_t i = 0; i < count; ++i) {
    middle[-1 - i] = difference_of_products(tail[i], window[i], head[i], wrap_neg(window[-1 - i]));
  }
}

VEMO_CLONED void zvorbisd_crosslap2(int32_t* middle, const int32_t* tail, const int32_t* head,
                                    const int32_t* window, int count) {
  window += count;
  VEMO_INDEPENDENT
  for (ptrdiff_t i = 0; i < count; ++i) {
    middle[i] = difference_of_products(tail[i], window[-1 - i], head[i], window[i]);
  }
}

VEMO_CLONED void zvorbisd_output_to_pcm_16bit(const int32_t* samples, int16_t* pcm, int count) {
  for (int i = 0; i < count; ++i) {
    pcm[i] = saturate<int16_t>(((samples[i] >> (shift_to_16_bits - 1)) + 1) >> 1);
  }
}

void zvorbisd_render_line(int count, int x0, int x1, int y0, int y1, int base, int32_t* lines) {
  LineGains gains(x1 - x0, y0, y1, base);
  for (int x = x0; x < std::min(count, x1); ++x) lines[x] = mul_shift<gain_shift>(lines[x], gains.next());
}

}  // namespace vemo::vorbis::portable
