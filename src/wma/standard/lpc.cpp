/*
 * Turns ten coded indices into Q21 weights for the coefficients of a subframe. The indices pick
 * the factors of two polynomials, whose mean is the predictor, and the inverse fourth root of its
 * power is then taken on an even grid of frequencies. The result stays in LpcWeights, where a
 * later subframe can thin it out or spread it to its own size. Noise bands get their scales from
 * these weights, so that step has to follow them.
 */
#include "wma/standard/lpc.h"

#include <algorithm>
#include <cmath>

#include "common/table_math.h"
#include "wma/standard/envelope_tables.h"

namespace vemo::wma::standard {
namespace {

constexpr uint32_t unit_weight = 1 << 21;
constexpr int half_order = lpc_order / 2;
constexpr LspIndices lsp_index_widths = {3, 4, 4, 4, 4, 4, 4, 4, 3, 3};

// The 257th entry lets the interpolation read entry[1] at index 255.
constexpr auto zwmad_tbl_g_sqrt_fraction = table_math::make_table<257>(
    [](int i) { return table_math::to_fixed(table_math::sqrt(1 + i / 256.0), 30); });

// (1 + sign / z) times the factors (1 + c / z + 1 / z^2) of every other frequency.
Predictor lsp_polynomial(const LspIndices& indices, int first, double sign) {
  Predictor product = {1, sign};
  for (int i = first; i < lpc_order; i += 2) {
    const double c = zwmad_tbl_g_lsp_codebook[i][indices[i]] * 0x1p-30;
    // Runs downwards so that product[k - 1] and product[k - 2] are still the old values. The term
    // in z^-11 is dropped: it is +1 in one polynomial and -1 in the other, and cancels in their
    // sum.
    for (int k = lpc_order; k >= 2; --k) product[k] += c * product[k - 1] + product[k - 2];
    product[1] += c;
  }
  return product;
}

uint32_t zwmad_lpc_inv_quad_root(double re, double im) {
  const float root = std::sqrt(std::sqrt(static_cast<float>(re * re + im * im)));
  // A root of 2^-11 would give 2^21 / 2^-11 = 2^32, just too much for 32 bits. A power of 16 has
  // the root 2 and gives 2^20, a weight of one half.
  return root > 0x1p-11F ? static_cast<uint32_t>(unit_weight / root) : UINT32_MAX;
}

// A(z) about its middle tap: the sum over m of cosines[m] cos(m w) + j sines[m] sin(m w).
struct FoldedPredictor {
  std::array<double, half_order + 1> cosines;
  std::array<double, half_order + 1> sines;
};

// The weights at w and at pi - w, which differ in the sign of every other term.
VEMO_INLINE void evaluate_pair(const FoldedPredictor& a, double cosine, double sine, uint32_t& at_w,
                               uint32_t& at_mirror) {
  double re[2] = {a.cosines[0], 0};
  double im[2] = {0, 0};
  double cos_m[2] = {1, cosine};
  double sin_m[2] = {0, sine};
  for (int m = 1; m <= half_order; ++m) {
    // Even terms gather in slot 0, odd ones in slot 1. The other slot holds the cosine for m - 1
    // and moves on to m + 1 by cos((m + 1) w) = 2 cos w cos(m w) - cos((m - 1) w).
    const int now = m & 1;
    re[now] += a.cosines[m] * cos_m[now];
    im[now] += a.sines[m] * sin_m[now];
    cos_m[1 - now] = 2 * cosine * cos_m[now] - cos_m[1 - now];
    sin_m[1 - now] = 2 * cosine * sin_m[now] - sin_m[1 - now];
  }
  at_w = zwmad_lpc_inv_quad_root(re[0] + re[1], im[1] + im[0]);
  at_mirror = zwmad_lpc_inv_quad_root(re[0] - re[1], im[1] - im[0]);
}

// The weights k places from either end and from the middle of `points`, given the angle pi k / points.
void zwmad_lpc_spctrm_4pt(const FoldedPredictor& a, double cosine, double sine, int k, int points,
                          uint32_t* weights) {
  evaluate_pair(a, cosine, sine, weights[k], weights[points - k]);
  // Swapping cosine and sine gives the angle pi / 2 - w. With 2048 points, k = 1 fills 1 and 2047,
  // then 1023 and 1025.
  evaluate_pair(a, sine, cosine, weights[points / 2 - k], weights[points / 2 + k]);
}

fast_float mean_square(const LpcWeights& weights, const NoiseBand& band) {
  uint64_t sum = 0;
  // Squares go from Q42 to Q30, so 64 bits hold the sum of 4096 of them. An empty band leaves 0
  // and returns before the division. Weights of 1.0 have the mean 2^30, an excess of 0 and the
  // result 2^30 with 30 fraction bits.
  for (int k = band.begin; k < band.end; ++k) sum += uint64_t{weights.values[k]} * weights.values[k] >> 12;
  if (sum == 0) return {0, 0};
  const uint64_t mean = sum / (band.end - band.begin);
  const int excess = static_cast<int>(std::bit_width(mean)) - 31;
  return {30 - excess, static_cast<int32_t>(shift_signed(mean, -excess))};
}

}  // namespace

Predictor zwmad_lpc_lsp2lpc(const LspIndices& indices) {
  Predictor predictor = lsp_polynomial(indices, 0, 1);
  const Predictor antisymmetric = lsp_polynomial(indices, 1, -1);
  for (int k = 0; k <= lpc_order; ++k) predictor[k] = (predictor[k] + antisymmetric[k]) / 2;
  return predictor;
}

Status zwmad_lpc_lpc2spctrm(const Predictor& predictor, int points, int sfrm_size, LpcWeights& weights) {
  FoldedPredictor folded = {{predictor[half_order]}, {}};
  // Counting from the middle tap changes the phase of A but not its magnitude, and lets the taps m
  // places to either side share one cosine and one sine.
  for (int m = 1; m <= half_order; ++m) {
    folded.cosines[m] = predictor[half_order - m] + predictor[half_order + m];
    folded.sines[m] = predictor[half_order - m] - predictor[half_order + m];
  }
  const double step_cos = table_math::cos_pi(1.0 / points);
  const double step_sin = table_math::sin_pi(1.0 / points);
  double cosine = 1;
  double sine = 0;
  for (int k = 0; k <= points / 4; ++k) {
    zwmad_lpc_spctrm_4pt(folded, cosine, sine, k, points, weights.values.data());
    // Turns the angle by pi / points. The exchange hands back the old cosine, which the new sine
    // needs.
    sine = sine * step_cos + std::exchange(cosine, cosine * step_cos - sine * step_sin) * step_sin;
  }
  weights.sfrm_size = sfrm_size;
  weights.max = std::ranges::max(weights.values.span().first(sfrm_size));
  return weights.max > 0 ? Status::ok : Status::no_spectrum;
}

Status zwmad_lpc_dec_weights(LpcWeights& weights, bool coded, int points, int sfrm_size, BitInput& bits) {
  if (!coded) {
    std::fill_n(weights.values.data(), sfrm_size, unit_weight);
    weights.max = unit_weight;
    weights.sfrm_size = sfrm_size;
    return Status::ok;
  }
  LspIndices indices;
  for (int i = 0; i < lpc_order; ++i) indices[i] = static_cast<uint8_t>(bits.read(lsp_index_widths[i]));
  // Up to here `weights` is untouched, so a failed read leaves the previous envelope in place.
  WMA_TRY(bits.commit());
  return zwmad_lpc_lpc2spctrm(zwmad_lpc_lsp2lpc(indices), points, sfrm_size, weights);
}

Status zwmad_lpc_resample_weights(LpcWeights& weights, int sfrm_size) {
  if (weights.sfrm_size == 0) return Status::out_of_range;
  const int shift = zwmad_log2(weights.sfrm_size) - zwmad_log2(sfrm_size);
  // Both loops work in place: this one reads at or ahead of k going up, the next at or behind k
  // going down. From 2048 to 512, weight 3 comes from 12; from 512 to 2048, weight 7 comes from 1.
  for (int k = 0; shift > 0 && k < sfrm_size; ++k) weights.values[k] = weights.values[k << shift];
  for (int k = sfrm_size - 1; shift < 0 && k > 0; --k) weights.values[k] = weights.values[k >> -shift];
  weights.sfrm_size = sfrm_size;
  return Status::ok;
}

void scale_noise_bands(const LpcWeights& weights, std::span<NoiseBand> bands) {
  if (bands.empty()) return;
  const fast_float reference = mean_square(weights, bands.back());
  for (NoiseBand& band : bands.first(bands.size() - 1)) {
    band.scale = sqrt_ratio_fastfloat(mean_square(weights, band), reference);
  }
}

fast_float sqrt_ratio_fastfloat(fast_float a, fast_float b) {
  constexpr int32_t root_half = table_math::to_fixed(table_math::sqrt(0.5), 31);
  if (b.mantissa == 0) return {0, INT32_MAX};
  const fast_float ratio = zwmadp_norm_ff_rev(fflt_div(a, b.mantissa, b.frac_bits));
  if (ratio.mantissa <= 0) return {0, 0};
  // The ratio is a number from 1 to 2, whose root is interpolated, over 2^exponent.
  const int exponent = ratio.frac_bits - 30;
  const int32_t* entry = &zwmad_tbl_g_sqrt_fraction[ratio.mantissa >> 22 & 0xFF];
  const int32_t root = entry[0] + mul_shift<22>(entry[1] - entry[0], ratio.mantissa & 0x3FFFFF);
  // An odd exponent is halved downwards and made up for by sqrt(1/2). A ratio of 1/8 has exponent
  // 3: the root 1 becomes 0.7071 with 31 fraction bits, or 0.3536.
  return zwmads_norm_ff_rev({30 + (exponent >> 1), exponent & 1 ? mul_shift<31>(root, root_half) : root});
}

}  // namespace vemo::wma::standard
