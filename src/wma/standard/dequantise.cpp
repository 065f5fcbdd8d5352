/*
 * Turns the decoded levels of a channel into coefficients by multiplying them with the quantiser
 * step and an envelope. zwmads_iq_lo takes the envelope from LPC weights, zwmads_iq_mid from a
 * mask. Where noise is wanted, the scales of the noise bands are set first, and fill_with_noise
 * then walks the spectrum once from bottom to top. It draws values from small sources that advance
 * with each call, so the order of the stretches matters.
 */
#include "wma/standard/dequantise.h"

#include <algorithm>
#include <cmath>

#include "common/table_math.h"
#include "wma/standard/lpc.h"

namespace vemo::wma::standard {
namespace {

constexpr int first_tabled_db = 18;

constexpr auto zwmad_tbl_rg_db_power10 = table_math::make_table<128>([](int i) {
  const int db = first_tabled_db + i;
  return table_math::to_fixed(table_math::pow(10, db / 20.0), 24 - db / 8);
});

// Levels and noise are held as Q16 until they meet their gain.
constexpr int value_bits = 16;

// Stores value * mantissa / 2^frac_bits as a coefficient.
class CoefWriter {
 public:
  // The product has the fraction bits of the gain and of the value; the shift removes those beyond
  // coef_frac_bits.
  explicit CoefWriter(int frac_bits) : shift_(std::clamp(frac_bits + value_bits - coef_frac_bits, 0, 63)) {}
  VEMO_INLINE int32_t operator()(int32_t value, int32_t mantissa) const {
    return zwmad_mul_32_shift(value, mantissa, shift_);
  }

 private:
  int shift_;
};

template <typename Source>
VEMO_INLINE void zwmads_iq_mid_put_coef(int32_t* coef, int begin, int end, fast_float gain, Source& source) {
  const CoefWriter scaled(gain.frac_bits);
  for (int k = begin; k < end; ++k) coef[k] = scaled(source(), gain.mantissa);
}

// An envelope gives its gain at one position, and shapes a stretch of values that it draws from a source.

class MaskEnvelope {
 public:
  explicit MaskEnvelope(const ScaledMask& mask) : mask_(mask) {}

  fast_float at(int position, fast_float gain) const {
    return zwmad_calc_wquant(gain, mask_.mask.depth(mask_.band_of(position)));
  }

  template <typename Source>
  VEMO_INLINE void shape(int32_t* coef, int begin, int end, fast_float gain, Source& source) {
    // The gain is constant within a mask band, so the stretch is cut at the band ends. band_ is
    // kept between calls and only moves up, so stretches must come in rising order.
    while (begin < end) {
      const int stop = zwmads_iq_mid_band_end(begin, end);
      zwmads_iq_mid_put_coef(coef, begin, stop, zwmad_calc_wquant(gain, mask_.mask.depth(band_)), source);
      begin = stop;
    }
  }

 private:
  // Moves on to the band of `position`.
  int zwmads_iq_mid_band_end(int position, int limit) {
    while (mask_.end_of(band_) <= position) ++band_;
    return std::min(mask_.end_of(band_), limit);
  }

  const ScaledMask& mask_;
  int band_ = 0;
};

class LpcEnvelope {
 public:
  // Taking 1 off 2^62 keeps the largest weight at 2^31 - 1 after the shift in weighted(), where
  // 2^31 would not fit an int32_t. The lower limit on the maximum also rules out a division by
  // zero; weights that all lie below it never reach full gain.
  explicit LpcEnvelope(const LpcWeights& weights)
      : weights_(weights.values.data()),
        reciprocal_(((uint64_t{1} << 62) - 1) / std::max(weights.max, 1U << 19)) {}

  fast_float at(int position, fast_float gain) const {
    return {gain.frac_bits, weighted(position, gain.mantissa)};
  }

  template <typename Source>
  VEMO_INLINE void shape(int32_t* coef, int begin, int end, fast_float gain, Source& source) const {
    const CoefWriter scaled(gain.frac_bits);
    for (int k = begin; k < end; ++k) coef[k] = scaled(source(), weighted(k, gain.mantissa));
  }

 private:
  VEMO_INLINE int32_t weighted(int position, int32_t mantissa) const {
    // The first shift gives the weight as a Q31 share of the largest: a weight of 2^19 under a
    // maximum of 2^20 halves the gain.
    return mul_shift<31>(static_cast<int32_t>(weights_[position] * reciprocal_ >> 31), mantissa);
  }

  const uint32_t* weights_;
  uint64_t reciprocal_;  // of the largest weight, Q62
};

template <typename Envelope>
VEMO_INLINE void fill_with_noise(const Dequantiser& dequantiser, const ChannelSpectrum& spectrum,
                                 Envelope envelope, int edge_position, int32_t* coef) {
  const auto& [params, subframe, qstep, shared_noise] = dequantiser;
  // The generator runs as a local copy and is stored back at the end, so the next user of the
  // shared one continues the sequence.
  NoiseGenerator noise = shared_noise;
  const int32_t dither_gain = roundf_1(2 * params.noise_floor * (1 << (value_bits + 2)));
  const int32_t* level = spectrum.levels.data();
  auto dither = [&] { return mul_high(noise.next(), dither_gain); };
  // Only this source moves `level` on. Noise bands use up no levels, so with coef_start at 0 and a
  // band from 100 to 120, coefficient 120 takes level 100.
  auto dithered_level = [&] { return (*level++ << value_bits) + dither(); };
  auto substitute = [&] { return noise.next() >> (29 - value_bits); };

  // Positions outside the coded range have no envelope of their own. They get dither alone, with
  // the gain of one position: edge_position below the range, the last coded one above it.
  zwmads_iq_mid_put_coef(coef, 0, subframe.coef_start, envelope.at(edge_position, qstep), dither);
  int position = subframe.coef_start;
  for (const NoiseBand& band : spectrum.noise_bands()) {
    envelope.shape(coef, position, band.begin, qstep, dithered_level);
    // The power of a band is in dB, so it becomes a gain in the same way as the quantiser step,
    // and replaces that step here.
    const fast_float power = zwmads_norm_ff_rev(zwmads_iq_calc_qstep(band.power));
    envelope.shape(coef, band.begin, band.end, zwmadp_fflt_mpy(power, band.scale), substitute);
    position = band.end;
  }
  envelope.shape(coef, position, subframe.coef_end, qstep, dithered_level);
  zwmads_iq_mid_put_coef(coef, subframe.coef_end, subframe.size, envelope.at(subframe.coef_end - 1, qstep),
                         dither);
  shared_noise = noise;
}

// The mean square of the mask over a noise band, by the mask's bands at its two ends.
float mask_energy(const ScaledMask& mask, const NoiseBand& band) {
  const auto energy_of = [&](int mask_band) {
    const float weight = float_from_fast_float_std(fflt_mask_power10(-mask.mask.depth(mask_band)));
    return weight * weight;
  };
  const int first = mask.band_of(band.begin);
  const int last = mask.bands.band_of(shift_signed(band.end, mask.shift) - 1);
  if (last <= first) return energy_of(first);
  // Everything past the first mask band counts with the energy of the last. For a noise band from
  // 100 to 140 with the split at 110, the weights are 10/40 and 30/40.
  const int split = mask.end_of(first);
  return (static_cast<float>(split - band.begin) * energy_of(first) +
          static_cast<float>(band.end - split) * energy_of(last)) /
         static_cast<float>(band.end - band.begin);
}

// Sets the scales of the noise bands from the mask.
void zwmad_vld_get_bw_mid(const StreamParams& stream, const ScaledMask& mask, std::span<NoiseBand> bands) {
  // back() and size() - 1 below need at least one band.
  if (bands.empty()) return;
  const bool goes_by_start =
      mask.shift == 0 || (stream.version != 1 && stream.sample_rate >= 32000 && stream.sample_rate < 44100);
  const auto mask_at_start = [&](const NoiseBand& band) {
    return mask.mask.values[mask.band_of(band.begin)];
  };
  // The last band is the reference for the others, and its own scale is left alone. A band with
  // the same mask as the last gets a scale of 1.
  for (NoiseBand& band : bands.first(bands.size() - 1)) {
    band.scale =
        goes_by_start
            ? fflt_mask_power10(mask_at_start(band) - mask_at_start(bands.back()))
            : fast_float_from_float_std(std::sqrt(mask_energy(mask, band) / mask_energy(mask, bands.back())));
  }
}

}  // namespace

fast_float zwmads_iq_calc_qstep(int db) {
  if (db > -8 && db < 0) return {27, 0x062089BF};
  if (db >= 0 && db < first_tabled_db) return {27 - db / 8, 0x0DE939B1};
  // The index is unsigned, so a db below 18 wraps to a huge value and fails the same test as one
  // above 145.
  if (const size_t index = db - first_tabled_db; index < zwmad_tbl_rg_db_power10.size()) {
    return zwmads_norm_ff_rev({24 - db / 8, zwmad_tbl_rg_db_power10[index]});
  }
  // Steps below 0 dB are less than 1, so 31 fraction bits fit: -20 dB is 0.1.
  const int frac_bits = db < 0 ? 31 : 5;
  const double step = table_math::pow(10, std::clamp(db, -200, 200) / 20.0);
  return zwmads_norm_ff_rev({frac_bits, table_math::to_fixed(step, frac_bits)});
}

Status zwmads_iq_lo(const Dequantiser& dequantiser, ChannelSpectrum& spectrum, int32_t* coef) {
  if (spectrum.lpc_weights.max == 0) return Status::corrupt;
  const Subframe& subframe = dequantiser.subframe;
  const LpcEnvelope envelope(spectrum.lpc_weights);
  if (dequantiser.params.noise_subst) {
    scale_noise_bands(spectrum.lpc_weights, spectrum.noise_bands());
    fill_with_noise(dequantiser, spectrum, envelope, subframe.coef_start, coef);
  } else {
    auto plain_level = [level = spectrum.levels.data()]() mutable { return *level++ << value_bits; };
    // Without noise only the coded range is written; the rest of coef keeps what it held.
    envelope.shape(coef, subframe.coef_start, subframe.coef_end, dequantiser.qstep, plain_level);
  }
  return Status::ok;
}

Status zwmads_iq_mid(const Dequantiser& dequantiser, const StreamParams& stream, ChannelSpectrum& spectrum,
                     int32_t* coef) {
  if (spectrum.mask.sfrm_size == 0) return Status::corrupt;
  const ScaledMask mask(stream, spectrum.mask, dequantiser.subframe.size);
  // This has to come before the filling, which multiplies each noise band by its scale.
  zwmad_vld_get_bw_mid(stream, mask, spectrum.noise_bands());
  fill_with_noise(dequantiser, spectrum, MaskEnvelope(mask), 0, coef);
  return Status::ok;
}

}  // namespace vemo::wma::standard
