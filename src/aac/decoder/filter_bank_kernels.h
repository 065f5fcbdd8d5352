// The loops of the inverse filter bank. `n` is the length of the window, 2,048 or 256.
//
// The IMDCT is a DCT-IV through a complex FFT of n/4 points, with one block exponent and no scaling between
// the passes. An array of points holds all real parts, then all imaginary parts. No two arrays of a call
// overlap, unless it says so.
#pragma once

#include <array>
#include <cstdint>

#include "aac/syntax.h"
#include "common/kernel.h"

namespace vemo::aac {

namespace portable {

// One less than the leading zeros of the largest magnitude among the n/2 lines.
int zaacd_max_norm(int n, const int32_t* lines);
// Pairs the lines, rotates them at half scale and shifts them left (right if `shift` is negative).
void zaacd_pre_fft(int n, int shift, const int32_t* lines, int32_t* points);
// The radix-4 passes that have twiddles. The first writes its four results side by side, so from then on the
// array is rows of four points, which belong to four independent transforms.
void zaacd_rad4_bfly(int n, const int32_t* points, int32_t* rows);
// The last pass, of radix 2 for 512 points and of radix 4 for 64, which also puts the rows in order.
void zaacd_pr_long(const int32_t* rows, int32_t* points);
void pr_short(const int32_t* rows, int32_t* points);
// Rotates the points at half scale, shifts them right (left if `shift` is negative) and unfolds them into n
// values.
void zaacd_post_fft(int n, int shift, const int32_t* points, int32_t* output);

// Apply a Q31 window half at half scale to `count` values, a multiple of 16: rising or falling, and with or
// without a saturating addition of `overlap`, which may be the output.
void zaacd_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                int32_t* output);
void zaacd_rev_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                    int32_t* output);
void zaacd_rev_win(int count, const int32_t* window, const int32_t* values, int32_t* output);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_max_norm) zaacd_max_norm;
decltype(portable::zaacd_pre_fft) zaacd_pre_fft;
decltype(portable::zaacd_rad4_bfly) zaacd_rad4_bfly;
decltype(portable::zaacd_pr_long) zaacd_pr_long;
decltype(portable::pr_short) pr_short;
decltype(portable::zaacd_post_fft) zaacd_post_fft;
decltype(portable::zaacd_wola) zaacd_wola;
decltype(portable::zaacd_rev_wola) zaacd_rev_wola;
decltype(portable::zaacd_rev_win) zaacd_rev_win;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

inline constexpr int long_points = frame_length / 2;
inline constexpr int short_points = short_length / 2;

// The Q31 twiddles of a radix-4 pass whose legs lie `Span` points apart, for its results 1, 2 and 3.
template <int Span>
struct PassTwiddles {
  alignas(32) std::array<std::array<int32_t, Span>, 3> cos;
  std::array<std::array<int32_t, Span>, 3> sin;
};

struct LongFftTwiddles {
  PassTwiddles<128> first;
  PassTwiddles<128> second;
  PassTwiddles<32> third;
  PassTwiddles<8> fourth;
};

struct ShortFftTwiddles {
  PassTwiddles<16> first;
  PassTwiddles<16> second;
};

extern const LongFftTwiddles zaacd_tbl_fft_tw_l;
extern const ShortFftTwiddles zaacd_tbl_fft_tw_s;

// Where the first result of each butterfly of the last pass belongs.
extern const std::array<uint16_t, long_points / 8> zaacd_tbl_bit_rev_l;
inline constexpr std::array<uint16_t, short_points / 16> zaacd_tbl_bit_rev_s = {0, 4, 8, 12};

}  // namespace vemo::aac
