/*
 * Decodes one channel's levels and leaves them at a `coef`. With an empty `levels` buffer they go
 * straight to the channel's own place; otherwise they are gathered in the buffer and added,
 * weighted, to the receiver once the channel is complete. The reader must be reset before each
 * channel, and keeps its progress between calls, so an interrupted read can go on.
 */
#include "wma/pro/coefficients.h"

#include "wma/channel_ext/channel_ext.h"
#include "wma/pro/scaling.h"

namespace vemo::wma::pro {
namespace {

void zwmadp_cx_set_coef_recon(int32_t level, fast_float factor, int32_t& coefficient) {
  coefficient = wrap_add(coefficient, scaled(level, factor));
}

Status put_in_place(zwmadp_plus_state& plus, const int32_t* levels, int channel, int end) {
  const zwmad_audio_obj& audio = plus.audio;
  const bool is_derived = plus.core.spectra[channel].is_derived;
  const int receiver = is_derived ? channel_ext::zwmadp_chex_get_fex_ch(plus, channel) : channel;
  // A pair must share its subframes, or the receiver has no values at this place.
  if (is_derived && (receiver < 0 || audio.subframe.coded_ch_count != audio.stream.channels)) {
    return Status::not_allowed;
  }
  int32_t* coef = audio.ch_info[receiver].coef;
  const bool is_pair = plus.options.chex_enabled && audio.stream.channels == 2;
  const BandLayout& bands = *audio.subframe.bands;
  zwmadp_freqex_set_group(plus, channel);
  // The last band is cut at `end`: with edges 8 and 16 and an end of 12, only 8 to 11 are visited.
  for (int band = 0; band < bands.count && bands.edges[band] < end; ++band) {
    const StereoFactors factors = is_pair ? zwmadp_stereo_qstep_pair(plus.core.header, band)
                                          : StereoFactors{fast_float_one, fast_float_one};
    for (int k = bands.edges[band]; k < std::min(bands.edges[band + 1], end); ++k) {
      // A zero would add nothing, and must not mark its place in the mask either.
      if (levels[k] == 0) continue;
      zwmadp_cx_set_coef_recon(levels[k], is_derived ? factors.second : factors.first, coef[k]);
      zwmadp_freqex_set_non_zero_mask(plus.masks, k);
    }
  }
  return Status::ok;
}

}  // namespace

void zwmadp_reset_run_level_state(CoefficientReader& reader, int sfrm_size) {
  reader.progress = {};
  // The pair phase stores only the levels it reads and skips the runs between them, so old values
  // would show through.
  if (!reader.levels.empty()) std::fill_n(reader.levels.data(), sfrm_size, 0);
}

Status zwmadp_inv_rlc_coef_v3_ch(zwmadp_plus_state& plus, CoefficientReader& reader, int channel,
                                 BitInput& bits) {
  const bool is_direct = reader.levels.empty();
  int32_t* levels = is_direct ? plus.audio.ch_info[channel].coef : reader.levels.data();
  WMA_TRY(zwmadp_get_nxt_run_dec_vec_tbl_idx(plus.core.level_syntax(channel), reader.progress, levels, bits));
  plus.core.spectra[channel].coded_end = reader.progress.coded_end;
  return is_direct ? Status::ok : put_in_place(plus, levels, channel, reader.progress.coded_end);
}

Status zwmadp_inv_rlc_coef_v3_ch_ht(zwmadp_plus_state& plus, CoefficientReader& reader, int channel,
                                    BitInput& bits) {
  const Status status = zwmadp_inv_rlc_coef_v3_ch(plus, reader, channel, bits);
  WMA_TRY(status == Status::not_allowed ? report_corruption() : status);
  const int receiver =
      plus.core.spectra[channel].is_derived ? channel_ext::zwmadp_chex_get_fex_ch(plus, channel) : channel;
  zwmad_low_pass2(plus.audio.ch_info[receiver].coef, plus.audio.subframe.size / 2, 1, 2);
  return Status::ok;
}

void zwmad_low_pass2(int32_t* coef, int half_size, int numerator, int denominator) {
  // Counts pairs, rounded down. A half size of 1024 at 1 / 2 keeps 512 pairs and clears
  // coefficients 1024 to 2047.
  const int kept = half_size * numerator / denominator;
  std::fill_n(coef + 2 * kept, 2 * (half_size - kept), 0);
}

StereoFactors zwmadp_stereo_qstep_pair(const SubframeHeader& header, int band) {
  constexpr fast_float root_half = {30, 759331264};
  const int difference = zwmadp_band_quant_idx(header, 1, band) - zwmadp_band_quant_idx(header, 0, band);
  const bool is_transformed = header.groups.ch_grps[0].applies_to(band);
  if (difference == 0)
    return is_transformed ? StereoFactors{fast_float_one, {}} : StereoFactors{root_half, root_half};

  // The second channel's step relative to the first's. A ratio of 2 gives 1.5 and 0.5 for a
  // transformed band; a ratio of 1 would give 1 and 0, as in the case above.
  const fast_float ratio = zwmadp_qst_calc_quant_step_pro(difference);
  if (!is_transformed) return {root_half, zwmadp_fflt_mpy(ratio, root_half)};
  // One more fraction bit halves the value and leaves the mantissa as it is.
  const auto halved = [](fast_float a) { return fast_float{a.frac_bits + 1, a.mantissa}; };
  return {halved(fflt_add(ratio, fast_float_one)), halved(fflt_add(ratio, {29, -(1 << 29)}))};
}

}  // namespace vemo::wma::pro
