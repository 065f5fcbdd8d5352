/*
 * Works out, for one envelope, the amplitudes by which the generated bands are scaled and the
 * noise and sinusoids added to them. calculate_levels first measures the energy present in the
 * matrix, then share_energies divides the wanted energy and relates it to that estimate. Each
 * limiter band is then limited and boosted on its own. Everything stays an energy or a ratio of
 * energies, as a Scaled mantissa and exponent, until the roots at the very end.
 */
#include "aac/sbr/gains.h"

#include <numeric>

#include "aac/sbr/scaled.h"

namespace vemo::aac::sbr {
namespace {

// Q31; entry 0 is never used.
constexpr auto reciprocals =
    table_math::make_table<qmf_bands + 1>([](int n) { return n ? table_math::to_fixed(1.0 / n, 31) : 0; });

constexpr Scaled one(1, 0);
constexpr Scaled max_boost(674279379, -28);                                     // 4 dB
// Ratios of energies: about 0.501, 1 and 1.995, or -3, 0 and 3 dB.
constexpr Scaled limiter_gains[] = {{538152103, -30}, one, {2142404046, -30}};  // then no limit

// The sums over a limiter band drop these bits of the envelope's mantissas.
constexpr int sum_shift = 6;

// The energies of one QMF band.
struct Band {
  int32_t mantissa = 0;  // of what the stream asks for
  Scaled estimate;       // of what the generator made
  // A ratio of energies, but the plain wanted energy where the estimate is zero.
  Scaled gain;
  Scaled noise;
  Scaled sinusoid;
};

using BandEnergies = std::array<Band, qmf_bands>;

// Shifts the sum below 2^31 to fit a signed word: one that needs 44 bits has 20 leading zeros and
// moves by 13. The product with a Q31 reciprocal loses one more bit in its high word, hence the
// exponent of shift + 1.
Scaled mean(uint64_t sum, int32_t reciprocal) {
  const int shift = std::max(33 - std::countl_zero(sum), 0);
  return {mul_high(static_cast<int32_t>(sum >> shift), reciprocal), shift + 1};
}

VEMO_CLONED void estimate_energies(const ChannelData& data, int envelope, const QmfMatrix& matrix,
                                   BandEnergies& energies) {
  const Bands& bands = data.element->tables.of(data.grid.resolutions[envelope]);
  const int first_slot = data.grid.borders[envelope];
  const int slots = data.grid.borders[envelope + 1] - first_slot;
  const int first = bands.first();
  const int end = bands.end();
  std::array<uint64_t, qmf_bands> sums{};
  for (const QmfSlot& slot : std::span(matrix).subspan(output_offset + first_slot, slots)) {
    for (int k = first; k < end; ++k) {
      // Dropping the fraction makes the energies plain integers, so mean needs no further scale.
      const Sample x = slot[k] >> qmf_fraction_bits;
      sums[k] += mul_wide(x.re.value, x.re.value) + mul_wide(x.im.value, x.im.value);
    }
  }
  if (data.element->header.interpolates) {
    for (int k = first; k < end; ++k) energies[k].estimate = mean(sums[k], reciprocals[slots]);
    return;
  }
  for (int i = 0; i < bands.count; ++i) {
    const int width = bands[i + 1] - bands[i];
    // An empty band has no width to divide by.
    if (width == 0) continue;
    const uint64_t sum = std::accumulate(sums.begin() + bands[i], sums.begin() + bands[i + 1], uint64_t{0});
    // Divides by slots times width at once. For 16 slots and 4 bands, 2^27 and 2^29 give 2^24 in
    // the high word, and doubled 2^25, which is 1/64 in Q31.
    const Scaled estimate = mean(sum, mul_high(reciprocals[slots], reciprocals[width]) << 1);
    for (int k = bands[i]; k < bands[i + 1]; ++k) energies[k].estimate = estimate;
  }
}

// A bit for each QMF band in the middle of a band with a sinusoid.
uint64_t sinusoid_bands(const Bands& high, const SinusoidFlags& sinusoids) {
  uint64_t mask = 0;
  for (int i = 0; i < high.count; ++i) {
    // A band from 20 to 25 sets bit 22. An empty one is passed over, as its bit would belong to a
    // neighbour.
    if (sinusoids[i] && high[i] < high[i + 1]) mask |= uint64_t{1} << (high[i] + high[i + 1]) / 2;
  }
  return mask;
}

// Divides the energy of each band between signal, noise and sinusoid.
void share_energies(const ChannelData& data, int index, uint64_t sinusoids, bool is_transient,
                    BandEnergies& energies) {
  const BandTables& tables = data.element->tables;
  const Bands& bands = tables.of(data.grid.resolutions[index]);
  const Envelope& envelope = data.envelopes[index];
  const NoiseFloor& floor = data.noise_floors[data.grid.floor_of(index)];
  int noise_band = -1;
  Scaled signal_share;
  Scaled noise_share;
  for (int i = 0; i < bands.count; ++i) {
    const Scaled wanted(envelope.mantissas[i], envelope.exponent - energy_fraction_bits);
    // Keeps just the mask bits inside this band. An empty band asks for a shift by 64, which a
    // plain << leaves undefined.
    const bool has_sinusoid = shift_left(sinusoids >> bands[i], 64 - (bands[i + 1] - bands[i])) != 0;
    for (int k = bands[i]; k < bands[i + 1]; ++k) {
      // Starting from -1, this loads the first noise band at the first k, and as a loop it also
      // steps over empty ones. The shares add up to one: a ratio of 3 gives the signal 1/4 and the
      // noise 3/4.
      while (k >= tables.noise[noise_band + 1]) {
        const Scaled ratio(floor[++noise_band], -noise_fraction_bits);
        signal_share = one / (one + ratio);
        noise_share = ratio * signal_share;
      }
      Band& band = energies[k];
      band.mantissa = envelope.mantissas[i];
      band.noise = wanted * noise_share;
      if (sinusoids >> k & 1) band.sinusoid = wanted * signal_share;
      // Where a sinusoid sounds, it takes the signal's share and the copied bands are scaled to
      // the noise's share. At a transient no noise is added, so the signal gets everything.
      band.gain = has_sinusoid ? band.noise : is_transient ? wanted : wanted * signal_share;
      if (!band.estimate.is_zero()) band.gain = band.gain / band.estimate;
    }
  }
}

// Holds each gain near the mean of its limiter band. The noise drops with it.
void limit_gains(std::span<Band> bands, Scaled wanted, size_t limiter_gain) {
  Scaled estimate;
  for (const Band& band : bands) estimate = estimate + band.estimate;
  Scaled highest;
  // If the wanted sum is zero, `highest` stays zero and silences the band, even when the header
  // sets no limit.
  if (!wanted.is_zero()) {
    if (estimate.is_zero() || limiter_gain >= std::size(limiter_gains)) return;
    highest = limiter_gains[limiter_gain] * wanted / estimate;
  }
  for (Band& band : bands) {
    if (highest < band.gain) {
      // Needs the old gain, so it precedes the assignment. With a limit of 4, a gain of 16 and
      // noise of 4 become 4 and 1.
      band.noise = band.noise * highest / band.gain;
      band.gain = highest;
    }
  }
}

// What makes up for the energy that limiting took. `fraction_bits` are those of the sums.
Scaled boost_of(std::span<const Band> bands, Scaled wanted, int fraction_bits, bool is_transient) {
  Scaled made;
  for (const Band& band : bands) {
    const bool adds_noise = band.sinusoid.is_zero() && !is_transient;
    made = made + band.gain * band.estimate + (adds_noise ? band.noise : band.sinusoid);
  }
  // Below 16 units of the sums' last place the quotient would mean little, so a fixed boost is
  // used.
  if (made < Scaled(16, -fraction_bits)) return wanted.is_zero() ? one : max_boost;
  return std::min(wanted / made, max_boost);
}

}  // namespace

VEMO_CLONED Levels calculate_levels(const ChannelData& data, int envelope, const SinusoidFlags& sinusoids,
                                    bool is_transient, const QmfMatrix& matrix) {
  const BandTables& tables = data.element->tables;
  BandEnergies energies;
  estimate_energies(data, envelope, matrix, energies);
  share_energies(data, envelope, sinusoid_bands(tables.high, sinusoids), is_transient, energies);

  Levels levels{};
  const int fraction_bits = energy_fraction_bits - sum_shift - data.envelopes[envelope].exponent;
  for (int i = 0; i < tables.limiter.count; ++i) {
    const int first = tables.limiter[i];
    const int end = tables.limiter[i + 1];
    const auto bands = std::span(energies).subspan(first, end - first);
    int32_t sum = 0;
    // There are at most 64 bands, so with 6 bits dropped from each mantissa the sum stays below
    // 2^31.
    for (const Band& band : bands) sum += band.mantissa >> sum_shift;
    const Scaled wanted(sum, -fraction_bits);
    limit_gains(bands, wanted, data.element->header.limiter_gains);
    const Scaled boost = boost_of(bands, wanted, fraction_bits, is_transient);
    for (int k = first; k < end; ++k) {
      levels.gain[k] = (energies[k].gain * boost).fixed_root(Levels::gain_fraction_bits);
      levels.noise[k] = (energies[k].noise * boost).fixed_root(Levels::noise_fraction_bits);
      levels.sinusoid[k] = (energies[k].sinusoid * boost).fixed_root(qmf_fraction_bits);
    }
  }
  return levels;
}

}  // namespace vemo::aac::sbr
