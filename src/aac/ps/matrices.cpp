/*
 * Computes the matrices that mix the mono and the decorrelated signal into left and right, one for
 * each parameter band. The real weights come from tables built at compile time, by intensity and
 * coherence index, for two quantisers and two mixing procedures. envelope_matrices looks them up,
 * turns them by smoothed phases where there are any, and moves the phase history on, so it must
 * run once per envelope, in order. The two map functions convert matrices between 20 and 34 bands
 * by averaging.
 */
#include "aac/ps/matrices.h"

#include "aac/sbr/scaled.h"

namespace vemo::aac::ps {
namespace {

namespace math = table_math;

// Intensity differences in dB, from index 0 up; the negative indices mirror them.
constexpr std::array<int, max_default_iid + 1> default_decibels = {0, 2, 4, 7, 10, 14, 18, 25};
constexpr std::array<int, max_fine_iid + 1> fine_decibels = {0,  2,  4,  6,  8,  10, 13, 16,
                                                             19, 22, 25, 30, 35, 40, 45, 50};
constexpr std::array<double, max_icc + 1> coherences = {1, 0.937, 0.84118, 0.60092, 0.36764, 0, -0.589, -1};

// acos(coherence) / 2, by bisection.
constexpr auto coherence_angles = math::make_table<max_icc + 1>([](int icc) {
  // The steps start at pi / 4 and halve, so the angle can approach pi / 2, the value for coherence
  // -1. A step is kept while the cosine is still above the coherence; for coherence 1 none is, and
  // the angle is exactly 0.
  double angle = 0;
  for (int bit = 2; bit < 40; ++bit) {
    const double trial = angle + math::ldexp(math::pi, -bit);
    if (math::cos(2 * trial) > coherences[icc]) angle = trial;
  }
  return angle;
});

using Weights = std::array<double, coefficient_count>;

// `ratio` is the amplitude of the left channel over that of the right.
constexpr Weights procedure_ra(double ratio, int icc) {
  // The squares of both gains add up to 2. For ratio 1 and coherence 0 both are 1, beta is 0 and
  // alpha pi / 4, which gives left = 0.707 (mono + decorrelated) and right = 0.707 (mono -
  // decorrelated).
  const double right = math::sqrt(2 / (1 + ratio * ratio));
  const double left = ratio * right;
  const double alpha = coherence_angles[icc];
  const double beta = alpha * (right - left) / std::numbers::sqrt2;
  return {left * math::cos(beta + alpha), right * math::cos(beta - alpha), left * math::sin(beta + alpha),
          right * math::sin(beta - alpha)};
}

// The standard's angles are needed only as cosines and sines, which follow from the cosines of their doubles.
constexpr Weights procedure_rb(double ratio, int icc) {
  // The lower bound keeps `length` above zero: for ratio 1 the difference is 0, and a coherence of
  // 0 would lead to a division by zero.
  const double rho = std::max(coherences[icc], 0.05);
  const double difference = ratio * ratio - 1;
  const double length = math::sqrt(difference * difference + 4 * ratio * ratio * rho * rho);
  const double alpha = difference / length;
  const double gamma = length / (ratio * ratio + 1);
  // Neither alpha nor gamma exceeds 1 in size, so the roots have no negative argument. For ratio 1
  // and coherence 1, alpha is 0 and gamma 1; both mono weights are 1 and both decorrelated ones 0.
  const auto weight = [](double a, double g) { return math::sqrt((1 + a) * (1 + g) / 2); };
  return {weight(alpha, gamma), weight(-alpha, gamma), -weight(-alpha, -gamma), weight(alpha, -gamma)};
}

using RealMatrix = std::array<int32_t, coefficient_count>;

// By IID index, from the lowest up, and ICC index.
template <const auto& Decibels, auto Procedure>
constexpr auto mixing_table = math::make_table<2 * Decibels.size() - 1>([](int row) {
  // With eight decibel values there are 15 rows: row 0 is index -7, or -25 dB, row 7 is index 0
  // and row 14 is index 7.
  const int iid = row + 1 - static_cast<int>(Decibels.size());
  const double ratio = math::pow(10, (iid < 0 ? -Decibels[-iid] : Decibels[iid]) / 20.0);
  return math::make_table<max_icc + 1>([&](int icc) {
    const Weights weights = Procedure(ratio, icc);
    return math::make_table<coefficient_count>(
        [&](int h) { return math::to_fixed(weights[h], matrix_fraction_bits); });
  });
});

template <const auto& Decibels>
const RealMatrix& real_matrix(bool uses_rb, int iid, int icc) {
  // A value that is held over a change of the quantiser may be out of range.
  constexpr int max_iid = Decibels.size() - 1;
  // With the default quantiser, a held index of 12 is cut to 7 and reads row 14.
  const int row = max_iid + std::clamp(iid, -max_iid, max_iid);
  return (uses_rb ? mixing_table<Decibels, procedure_rb> : mixing_table<Decibels, procedure_ra>)[row][icc];
}

constexpr int phase_fraction_bits = 30;
constexpr auto phase_steps =
    sbr::make_row<8>([](int step) { return sbr::phasor(step / 4.0, phase_fraction_bits); });

sbr::Scaled zaacd_ps_magnitude(Sample value) {
  int root_fraction_bits = 0;
  // The energy of a Q30 value has 60 fraction bits, less the 32 that a product drops.
  const int32_t root =
      sbr::zaacd_sqrt_fix(value.energy().value, 2 * phase_fraction_bits - 32, root_fraction_bits);
  return {root, -root_fraction_bits};
}

// The direction of the weighted sum, which is at least 1/4 long. Q30.
Sample smoothed_phase(int current, int last, int before_last) {
  // The length lies between 1 - 1/2 - 1/4 and 1.75, so the sum fits Q30, and its reciprocal, at
  // most 4, fits Q27.
  const Sample sum = phase_steps[current] + (phase_steps[last] >> 1) + (phase_steps[before_last] >> 2);
  const int32_t scale = (sbr::Scaled(1, 0) / zaacd_ps_magnitude(sum)).fixed(27);
  return {mul_shift<27>(sum.re.value, scale), mul_shift<27>(sum.im.value, scale)};
}

// Expects real weights, as only their real parts are read. The left channel turns by opd and the
// right by opd minus ipd, so their phases differ by ipd. Products of Q30 factors need the shift by
// 2.
void rotate(Matrix& matrix, Sample ipd, Sample opd) {
  const Sample right = opd.times_conjugate(ipd) << 2;
  for (const Coefficient h : {h11, h21}) matrix[h] = opd * matrix[h].re << 2;
  for (const Coefficient h : {h12, h22}) matrix[h] = right * matrix[h].re << 2;
}

// The mean of the matrices at `sources`.
Matrix mean(const BandMatrices& matrices, std::span<const uint8_t> sources) {
  // Reciprocals of 1 to 4, the only counts of sources allowed; 10923 is 32768 / 3 rounded.
  constexpr int32_t weights[] = {32768, 16384, 10923, 8192};  // Q15
  const int32_t weight = weights[sources.size() - 1];
  Matrix result;
  for (int h = 0; h < coefficient_count; ++h) {
    Sample sum = {0, 0};
    for (const int source : sources) sum = sum + matrices[source][h];
    result[h] = {mul_shift<15>(sum.re.value, weight), mul_shift<15>(sum.im.value, weight)};
  }
  return result;
}

}  // namespace

BandMatrices envelope_matrices(const Layout& layout, const Header& header, const Parameters& parameters,
                               PhaseHistory& history) {
  const auto look_up =
      header.iid.is_alternative() ? real_matrix<fine_decibels> : real_matrix<default_decibels>;
  auto& [ipd, opd] = history;
  BandMatrices matrices{};
  for (int band = 0; band < layout.bands; ++band) {
    const RealMatrix& real = look_up(header.icc.is_alternative(), parameters.iid[band], parameters.icc[band]);
    for (int h = 0; h < coefficient_count; ++h) matrices[band][h].re = real[h];
    // The other bands keep the zero imaginary parts they were created with.
    if (header.has_phases && band < layout.phase_bands) {
      rotate(matrices[band], smoothed_phase(parameters.ipd[band], ipd[0][band], ipd[1][band]),
             smoothed_phase(parameters.opd[band], opd[0][band], opd[1][band]));
    }
  }
  // The right side is built in full before it is assigned, so ipd[0] and opd[0] still hold the
  // previous indices when they move to second place. This happens for envelopes without phases
  // too.
  history = {.ipd = {parameters.ipd, ipd[0]}, .opd = {parameters.opd, opd[0]}};
  return matrices;
}

void zaacd_ps_map_h20to34(BandMatrices& matrices) {
  // A copy is needed because the loop overwrites bands that later ones still average.
  const BandMatrices coarse = matrices;
  for (int band = 0; band < max_bands; ++band) matrices[band] = mean(coarse, sources_of_34[band]);
}

void zaacd_ps_map_h34to20(BandMatrices& matrices) {
  // A band listed twice counts twice: {0, 0, 1} gives two thirds of band 0 and one third of band
  // 1. Only the first 20 matrices are replaced.
  struct Sources {
    uint8_t count;
    uint8_t bands[4];
  };
  // clang-format off
  static constexpr Sources sources[] = {
      {3, {0, 0, 1}}, {3, {1, 2, 2}}, {3, {3, 3, 4}}, {3, {4, 5, 5}}, {2, {6, 7}}, {2, {8, 9}}, {1, {10}},
      {1, {11}}, {2, {12, 13}}, {2, {14, 15}}, {1, {16}}, {1, {17}}, {1, {18}}, {1, {19}}, {2, {20, 21}},
      {2, {22, 23}}, {2, {24, 25}}, {2, {26, 27}}, {4, {28, 29, 30, 31}}, {2, {32, 33}}};
  // clang-format on
  const BandMatrices fine = matrices;
  for (size_t band = 0; band < std::size(sources); ++band) {
    matrices[band] = mean(fine, {sources[band].bands, sources[band].count});
  }
}

}  // namespace vemo::aac::ps
