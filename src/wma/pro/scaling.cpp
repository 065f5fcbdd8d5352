/*
 * Applies the quantisation steps in fixed point with as much precision as 32 bits allow. Before
 * each stage the coefficients are shifted to fill the headroom, and the shift is added up in the
 * channel's spectrum; zwmad_post_scale_coeffs_v3 takes the sum out again. zwmad_pre_scale_quant_v3
 * must come before the headroom for weighting is measured, because it sets the step used there.
 */
#include "wma/pro/scaling.h"

#include <cmath>

#include "common/table_math.h"
#include "wma/pro/spectrum_kernels.h"

namespace vemo::wma::pro {
namespace {

constexpr int lowest_listed_db = -32;
constexpr double octaves_per_db = table_math::log2(10) / 20;

// The mantissas have the precision of a float.
constexpr auto zwmadp_tbl_g_qst_q_step_lut = table_math::make_table<290>([](int i) {
  // Splits 10^(dB / 20) into a power of two and a mantissa with 30 fractional bits. For 20 dB that
  // is 3.32 octaves, so frac_bits is 27 and the mantissa 1.25 * 2^30, which makes 10.
  const double octaves = (i + lowest_listed_db) * octaves_per_db;
  const auto whole = static_cast<int>(table_math::floor(octaves));
  return fast_float{30 - whole, table_math::to_fixed(table_math::exp2(octaves - whole), 23) << 7};
});

constexpr auto zwmadp_tbl_g_rgi_log2dbpower10v3 =
    table_math::make_table<187>([](int db) { return static_cast<uint8_t>(db * octaves_per_db); });

fast_float step_of(int db, int extra_frac_bits, fast_float (*convert)(float)) {
  // A dB value below -32 wraps to a huge index, so one comparison catches both ends of the table.
  const auto index = static_cast<size_t>(db - lowest_listed_db);
  const fast_float step = index < zwmadp_tbl_g_qst_q_step_lut.size()
                              ? zwmadp_tbl_g_qst_q_step_lut[index]
                              : convert(static_cast<float>(std::pow(10.0, std::min(db, 770) * 0.05)));
  return {step.frac_bits + extra_frac_bits, step.mantissa};
}

bool is_usable(fast_float step) { return step.frac_bits >= 0 && step.frac_bits <= 63; }

// How far the values can go to the left; nothing if all are zero.
std::optional<int> room_of(const int32_t* coef, int count, fast_float gain, int target_bits) {
  const uint64_t product =
      uint64_t{kernel::zwmad_find_max(coef, count)} * static_cast<uint32_t>(gain.mantissa);
  if (product == 0) return std::nullopt;
  // With a target of 29, a peak of 1024 and a gain of 1, 1023 takes 10 bits and the room is 19,
  // which brings the peak to exactly 2^29. A negative result means a shift to the right.
  return target_bits - static_cast<int>(std::bit_width((product - 1) >> gain.frac_bits));
}

}  // namespace

fast_float zwmadp_qstep_from_db(int db, int extra_frac_bits) {
  return step_of(db, extra_frac_bits, fast_float_from_float_std);
}

fast_float zwmadp_qst_calc_quant_step_pro(int db, int extra_frac_bits) {
  return step_of(db, extra_frac_bits, fast_float_from_float_pro);
}

int zwmadp_band_quant_idx(const SubframeHeader& header, int channel, int band) {
  const ChannelHeader& own = header.channels[channel];
  return header.quant_idx.db + own.quant_offset - own.mask.step * own.mask.active().depth(band);
}

Status zwmad_pre_scale_quant_v3(Core& core) {
  const Subframe& subframe = core.audio.subframe;
  for (const int c : subframe.channels()) {
    int lowest = INT32_MAX;
    int highest = INT32_MIN;
    for (int band = 0; band < subframe.bands->count; ++band) {
      const int db = zwmadp_band_quant_idx(core.header, c, band);
      lowest = std::min(lowest, db);
      highest = std::max(highest, db);
    }
    ChannelSpectrum& spectrum = core.spectra[c];
    const auto& octaves = zwmadp_tbl_g_rgi_log2dbpower10v3;
    // The whole octaves of the smallest step are taken out of all steps and given back at the end.
    // At 20 dB that is 3, so a step of 10 multiplies by only 1.25.
    spectrum.step_frac_bits = octaves[std::clamp<int>(lowest, 0, octaves.size() - 1)];
    spectrum.step = zwmadp_qstep_from_db(highest, spectrum.step_frac_bits);
    if (!is_usable(spectrum.step) && !spectrum.is_derived) return Status::not_allowed;
  }
  return Status::ok;
}

void zwmad_pre_scale_coeffs_v3(Core& core, Headroom purpose, int end) {
  const zwmad_audio_obj& audio = core.audio;
  const int count = std::min((end + 7) & ~7, audio.subframe.size_adj);
  const bool is_common = purpose == Headroom::for_channel_transform;
  // The transform adds channels up, so each gets less room: six channels at 2^27 stay below 2^30.
  const int target_bits = is_common ? 30 - ceil_log2(audio.stream.channels) : 29;
  const auto shift_channel = [&](int c, int shift) {
    core.spectra[c].shift += shift;
    if (shift != 0) kernel::zwmadp_pr_scale_coefs(shift, count, audio.ch_info[c].coef);
  };

  int least_room = 64;
  for (const int c : audio.subframe.channels()) {
    if (core.spectra[c].is_derived) continue;
    const fast_float gain = purpose == Headroom::for_weighting ? core.spectra[c].step : fast_float{0, 1};
    const std::optional<int> room = room_of(audio.ch_info[c].coef, count, gain, target_bits);
    // A channel of zeros sets no limit for the others.
    least_room = std::min(least_room, room.value_or(least_room));
    if (!is_common) shift_channel(c, room.value_or(0));
  }
  for (const int c : audio.subframe.channels()) {
    // Channels that are to be mixed must have the same scale, so all move by the smallest room.
    if (is_common && !core.spectra[c].is_derived) shift_channel(c, least_room);
  }
}

Status zwmad_inv_weight_spec_v3(Core& core, int channel, int end) {
  const BandLayout& bands = *core.audio.subframe.bands;
  int32_t* coef = core.audio.ch_info[channel].coef;
  for (int band = 0; band < bands.count; ++band) {
    const fast_float step = zwmadp_qst_calc_quant_step_pro(zwmadp_band_quant_idx(core.header, channel, band),
                                                           core.spectra[channel].step_frac_bits);
    // step_frac_bits comes from the lowest band and was tested with the highest, so each band's
    // own step is tested here.
    if (!is_usable(step)) return Status::not_allowed;
    if (const int count = bands.count_below(band, end); count > 0) {
      const auto [frac_bits, mantissa] = narrowed(step);
      kernel::multiply(coef + bands.edges[band], count, mantissa, frac_bits);
    }
  }
  return Status::ok;
}

void zwmad_post_scale_coeffs_v3(Core& core) {
  const Subframe& subframe = core.audio.subframe;
  for (const int c : subframe.channels()) {
    ChannelSpectrum& spectrum = core.spectra[c];
    if (spectrum.is_derived) continue;
    // Removes the shifts added up so far and gives back the octaves held out of the steps, leaving
    // coef_frac_bits.
    kernel::zwmadp_ps_scale_coefs(spectrum.shift - spectrum.step_frac_bits - coef_frac_bits,
                                  subframe.size_adj, core.audio.ch_info[c].coef);
    spectrum.shift = spectrum.step_frac_bits = 0;
  }
}

}  // namespace vemo::wma::pro
