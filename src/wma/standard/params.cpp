/*
 * Chooses the coding tools of a stream from its options, sample rate and bits per sample. A rate
 * class and the bit rate decide whether there is noise and from which frequency; that cut-off is
 * then turned into a band for the subframe sizes. The mode comes last because it depends on the
 * outcome.
 */
#include "wma/standard/params.h"

#include <optional>

namespace vemo::wma::standard {
namespace {

constexpr uint32_t option_exp_vlc = 0x01;
constexpr uint32_t option_lpc_at_sfrm_size = 0x20;

// Stereo coding makes each bit go further.
float bits_per_sample_adj(const StreamParams& stream) {
  return stream.bits_per_sample_w * (stream.channels == 2 ? 1.6F : 1.0F);
}

// The rate whose noise rules apply, or 0. Version 1 knows the common rates only exactly.
int rate_class(const StreamParams& stream) {
  // Runs from high to low, so a later version gets the highest rate not above its own: 32000
  // counts as 22050, while in version 1 it matches none and gives 0.
  for (const int rate : {44100, 22050, 16000, 11025, 8000}) {
    if (stream.version == 1 ? stream.sample_rate == rate : stream.sample_rate >= rate) return rate;
  }
  return 0;
}

// The share of the spectrum below the noise cut-off; none for a stream without noise.
std::optional<float> noise_free_share(const StreamParams& stream) {
  const float bits = stream.bits_per_sample_w;
  const float adjusted = bits_per_sample_adj(stream);
  switch (rate_class(stream)) {
    case 44100:
      // At 0.4 bits per sample, stereo counts as 0.64 and has no noise, while mono stays at 0.4
      // and has it from 0.4 * 22050 = 8820 Hz.
      if (adjusted >= 0.61F) return std::nullopt;
      return 0.4F;
    case 22050:
      if (adjusted >= 1.16F) return std::nullopt;
      return adjusted >= 0.72F ? 0.7F : 0.6F;
    case 16000: return bits > 0.5F ? 0.5F : 0.3F;
    case 11025: return 0.7F;
    case 8000:
      if (bits > 0.75F) return std::nullopt;
      return bits <= 0.625F ? 0.5F : 0.65F;
    default: return bits >= 0.8F ? 0.75F : bits >= 0.6F ? 0.6F : 0.5F;
  }
}

Status find_noise_bands(const StreamParams& stream, Params& params) {
  if (stream.version == 1) {
    const auto cut = static_cast<uint32_t>(params.noise_cut);
    // The index of the first table entry above the cut-off. If that is past the last band, there
    // is no room for noise and noise_subst is taken back.
    const auto band = std::ranges::upper_bound(zwmad_tbl_bark_hz, cut) - zwmad_tbl_bark_hz.begin();
    params.noise_band[0] = static_cast<int>(band);
    params.noise_subst = band < stream.band_tables[0].count;
    return band > 0 ? Status::ok : Status::unsupported;
  }
  const float period = 1 / static_cast<float>(stream.sample_rate);
  for (int level = 0; level < stream.size_levels; ++level) {
    // The cut-off becomes a position in the subframe. With frames of 2048 at 44100 Hz, 8820 Hz
    // lies at 4096 * 0.2 = 819.2, and one level down at 409.6. Band 0 is refused, since no band
    // would be left below the noise.
    const auto points = static_cast<float>(2 * stream.frame_size >> level);
    params.noise_band[level] =
        stream.band_tables[level].band_of(roundf_1(points * params.noise_cut * period));
    if (params.noise_band[level] == 0) return Status::unsupported;
  }
  return Status::ok;
}

}  // namespace

Status derive_params(const StreamParams& stream, Params& params) {
  const bool exp_vlc = stream.enc_opts & option_exp_vlc;
  params.lpc_at_sfrm_size = stream.enc_opts & option_lpc_at_sfrm_size;
  params.noise_floor = exp_vlc ? 0.02F : 0.04F;
  if (const std::optional<float> share = noise_free_share(stream)) {
    params.noise_subst = true;
    params.noise_cut = static_cast<float>(stream.sample_rate) / 2 * *share;
    WMA_TRY(find_noise_bands(stream, params));
  }
  // Has to follow find_noise_bands, which may clear noise_subst and so turn mid_rate into
  // high_rate.
  params.mode = !exp_vlc ? Mode::lpc : params.noise_subst ? Mode::mid_rate : Mode::high_rate;

  const float adjusted = bits_per_sample_adj(stream);
  params.table_set = stream.sample_rate < 32000 || adjusted >= 1.16F ? 3 : adjusted >= 0.72F ? 2 : 1;
  return Status::ok;
}

}  // namespace vemo::wma::standard
