/*
 * Copies low QMF bands into the high bands of the same matrix through a two-tap prediction filter
 * over time. zaacd_hf_gen first updates the chirp factors, then solves predictors for the source
 * bands whose target has a non-zero chirp, and finally weights the taps and runs the kernel patch
 * by patch. A chirp of zero gives zero weights, so that band is copied unfiltered. The state
 * carries chirps and modes into the next call, so calls must follow the stream's order.
 */
#include "aac/sbr/hf_generation.h"

#include <optional>

#include "aac/sbr/hf_kernels.h"

namespace vemo::aac::sbr {
namespace {

constexpr int alpha_fraction_bits = 27;

constexpr int32_t q31(double x) { return table_math::to_fixed(x, 31); }

// By the previous and the current inverse-filtering mode.
constexpr int32_t chirp_targets[4][4] = {{0, q31(0.6), q31(0.9), q31(0.98)},
                                         {q31(0.6), q31(0.75), q31(0.9), q31(0.98)},
                                         {0, q31(0.75), q31(0.9), q31(0.98)},
                                         {0, q31(0.75), q31(0.9), q31(0.98)}};

// Goes 90.625% of the way up to a higher target, but 75% of the way down to a lower one. From 0, a
// target of 0.6 gives 0.54375. From 0.6, a target of 0 gives 0.15, 0.0375 and then 0.009375, which
// is below 1/64 and becomes 0.
int32_t next_chirp(int32_t old, int32_t target) {
  const int32_t kept = target >= old ? 3072 : 8192;  // Q15
  const int32_t chirp = mul_shift<15>(old, kept) + mul_shift<15>(target, 32768 - kept);
  return chirp < q31(0.015625) ? 0 : std::min(chirp, q31(0.99609375));
}

// Returns the chirp factor of each QMF band.
std::array<int32_t, qmf_bands> update_chirps(const ChannelData& data, GeneratorState& state) {
  const Bands& bands = data.element->tables.noise;
  std::array<int32_t, qmf_bands> chirps{};
  for (int i = 0; i < bands.count; ++i) {
    const uint8_t mode = data.inverse_filtering[i];
    state.chirps[i] = next_chirp(state.chirps[i], chirp_targets[state.inverse_filtering[i]][mode]);
    state.inverse_filtering[i] = mode;
    std::fill(chirps.begin() + bands[i], chirps.begin() + bands[i + 1], state.chirps[i]);
  }
  return chirps;
}

// Two bits down, so that three of them can be added.
int64_t product(Wrapping a, Wrapping b) { return mul_wide(a.value, b.value) >> 2; }

// Q27. Zero for a divisor of zero, and nothing for a magnitude of 4 or more.
std::optional<Sample> small_quotient(Complex<int64_t> dividend, int64_t divisor) {
  if (divisor == 0) return Sample{0, 0};
  if (std::max(std::abs(dividend.re), std::abs(dividend.im)) / 4 >= std::abs(divisor)) return {};
  // Brings the divisor down to 32 bits; one of 40 bits is shifted by 8. The dividend is below four
  // divisors by now, so 34 bits of it remain and 27 fraction bits still fit in 64.
  const int shift = std::max(32 - std::countl_zero(static_cast<uint64_t>(std::abs(divisor))), 0);
  const auto divided = [&](int64_t part) {
    return static_cast<int32_t>((part >> shift << alpha_fraction_bits) / (divisor >> shift));
  };
  const Sample quotient = {divided(dividend.re), divided(dividend.im)};
  // Parts that are each below 4 can still be too large together: 3 and 3 have a squared magnitude
  // of 18. The energy is in Q22.
  if (quotient.energy().value >= 16 << (2 * alpha_fraction_bits - 32)) return {};
  return quotient;
}

struct Alphas {
  Sample first = {0, 0};
  Sample second = {0, 0};
};

// The covariance method. A predictor that is too strong is dropped.
Alphas solve_predictor(const Covariances& covariances, int band) {
  const Sample phi01 = covariances.phi01[band];
  const Sample phi02 = covariances.phi02[band];
  const Sample phi12 = covariances.phi12[band];
  const int32_t phi11 = covariances.phi11[band];
  constexpr int32_t relaxation = (1U << 31) - 0x7FFFF79D;  // 1 - 1 / (1 + 1e-6), Q31
  const int64_t cross = product(phi12.re, phi12.re) + product(phi12.im, phi12.im);
  // Adding back a tiny share of the cross term divides it by 1 + 1e-6. The shift by 31 is split
  // into 12 and 19 so that the product fits in 64 bits.
  const int64_t determinant =
      product(covariances.phi22[band], phi11) - cross + ((cross >> 12) * relaxation >> 19);
  const auto second =
      small_quotient({product(phi01.re, phi12.re) - product(phi01.im, phi12.im) - product(phi02.re, phi11),
                      product(phi01.re, phi12.im) + product(phi01.im, phi12.re) - product(phi02.im, phi11)},
                     determinant);
  if (!second) return {};
  // Brings phi01 and phi11 to the scale of the products with `second`. The divisor below is
  // negated to give the solution its minus sign.
  constexpr int32_t one = 1 << alpha_fraction_bits;
  const auto first =
      small_quotient({product(phi01.re, one) + product(second->re, phi12.re) + product(second->im, phi12.im),
                      product(phi01.im, one) + product(second->im, phi12.re) - product(second->re, phi12.im)},
                     -product(phi11, one));
  return first ? Alphas{*first, *second} : Alphas{};
}

// Of the bands that some patch filters. The others stay zero.
std::array<Alphas, core_bands> solve_predictors(std::span<const Patch> patches,
                                                std::span<const int32_t> chirps, const QmfMatrix& matrix) {
  uint32_t wanted = 0;
  for (const Patch& patch : patches) {
    for (int i = 0; i < patch.width; ++i)
      wanted |= uint32_t{chirps[patch.target + i] != 0} << (patch.source + i);
  }
  Covariances covariances;
  // Rounds up to whole blocks of four: a highest wanted band of 9 gives 12 bands. Covariances
  // above them stay unset and are not read.
  kernel::zaacd_cov_matrix((floor_log2(wanted) + 4) & ~3, matrix, covariances);
  std::array<Alphas, core_bands> alphas;
  for (; wanted != 0; wanted &= wanted - 1) {
    const int band = std::countr_zero(wanted);
    alphas[band] = solve_predictor(covariances, band);
  }
  return alphas;
}

}  // namespace

void zaacd_hf_gen(const ChannelData& data, GeneratorState& state, QmfMatrix& matrix) {
  const BandTables& tables = data.element->tables;
  const auto patches = std::span(tables.patches).first(tables.patch_count);
  const auto chirps = update_chirps(data, state);
  const auto alphas = solve_predictors(patches, chirps, matrix);
  const int first = data.grid.borders[0];
  const int count = data.grid.borders[data.grid.envelope_count] - first;
  // Refilled for each patch, because a source band shared by two patches can have a different
  // chirp in each.
  Predictors predictors;
  for (const Patch& patch : patches) {
    for (int i = 0; i < patch.width; ++i) {
      const int band = patch.source + i;
      const Wrapping chirp = chirps[patch.target + i];
      // The high word of Q27 times Q31 is Q26, and two bits up make it Q28. The squared chirp is
      // first moved from Q30 back to Q31.
      predictors.last.set(band, alphas[band].first * chirp << 2);
      predictors.before_last.set(band, alphas[band].second * (high_product(chirp, chirp) << 1) << 2);
    }
    kernel::zaacd_apply_lpc(count, predictors, patch.source, patch.target, patch.width,
                            &matrix[output_offset + first]);
  }
}

}  // namespace vemo::aac::sbr
