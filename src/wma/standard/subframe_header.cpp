/*
 * Parses a subframe header in resumable steps. Each step commits the bits it has read before the
 * state moves on, so a call repeated for want of input re-enters at the step that failed. A step
 * must therefore bear repetition: it overwrites its earlier results or holds them back until the
 * commit. The channel flags decide whether anything further is read, and the envelopes come last,
 * stored per channel so that later subframes can reuse them.
 */
#include "wma/standard/subframe_header.h"

#include <algorithm>

#include "wma/standard/envelope_tables.h"
#include "wma/standard/lpc.h"
#include "wma/subframe.h"

namespace vemo::wma::standard {
namespace {

constexpr int largest_quant_idx = 1 << 20;  // far beyond the largest step

Status read_channel_flags(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  // The channel count is tested first, so a mono stream has no bit read here.
  header.mid_side = audio.stream.channels == 2 && bits.flag();
  for (zwmad_ch_info& channel : audio.channels()) channel.coded = bits.flag();
  return bits.commit();
}

// The index is a sum of 7-bit parts, in which 127 announces another: from the initial 1, parts 127
// and 5 give 133. Each part is committed before it is added, so a repeated call goes on from the
// sum so far and counts no part twice.
Status read_quant_idx(SubframeHeader& header, BitInput& bits) {
  constexpr int continued = 127;
  for (int part = continued; part == continued;) {
    part = bits.number(7);
    WMA_TRY(bits.commit());
    // The cap keeps a long run of 127s from overflowing the sum.
    header.quant_idx = std::min(header.quant_idx + part, largest_quant_idx);
  }
  return Status::ok;
}

void read_noise_flags(const zwmad_audio_obj& audio, const Params& params, ChannelSpectrum& spectrum,
                      BitInput& bits) {
  const Subframe& subframe = audio.subframe;
  const BandLayout& bands = *subframe.bands;
  // The coefficients span half the sample rate, so this turns a frequency into an index: size 2048
  // at 44100 Hz with a cut of 11025 gives 1024.
  const int noise_start = roundf_1(static_cast<float>(2 * subframe.size) * params.noise_cut /
                                   static_cast<float>(audio.stream.sample_rate));
  for (int band = params.noise_band[audio.stream.level_of(subframe.size)]; band < bands.count; ++band) {
    const int begin = std::max(bands.edges[band], noise_start);
    if (begin >= subframe.coef_end) break;
    // The break above ensures begin < coef_end, as clamp requires. A band wholly below noise_start
    // comes out empty, yet its flag is still read.
    const int end = std::clamp(bands.edges[band + 1], begin, subframe.coef_end);
    if (bits.flag()) {
      spectrum.noise_room[spectrum.noise_count++] = {begin, end, 0, fast_float_one};
      spectrum.coef_count -= end - begin;
    }
  }
}

// The first power is absolute, from -19 to 108, and the others are differences: 21 followed by
// code 20 gives 21 + 20 - 18 = 23.
void read_noise_powers(std::span<NoiseBand> bands, BitInput& bits) {
  for (size_t i = 0; i < bands.size(); ++i) {
    bands[i].power =
        i == 0 ? bits.number(7) - 19
               : bands[i - 1].power + zwmad_huff_dec_get(zwmads_tbl_rgi_huff_noise_power.data(), bits) - 18;
  }
}

Status read_noise(const zwmad_audio_obj& audio, const Params& params, Spectra& spectra, BitInput& bits) {
  for (int c = 0; c < audio.stream.channels; ++c) {
    // Both counts start afresh because read_noise_flags appends and subtracts; a repeated step
    // would otherwise count its bands twice.
    spectra[c].noise_count = 0;
    spectra[c].coef_count = audio.subframe.coef_end - audio.subframe.coef_start;
    if (params.noise_subst && audio.ch_info[c].coded) read_noise_flags(audio, params, spectra[c], bits);
  }
  for (int c = 0; c < audio.stream.channels; ++c) read_noise_powers(spectra[c].noise_bands(), bits);
  return bits.commit();
}

Status read_envelope_flag(const zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  header.new_envelopes = audio.subframe.size == audio.stream.frame_size || bits.flag();
  // A frame's first subframe must bring envelopes, explicitly or by being full size; later ones
  // may keep those in force.
  return header.new_envelopes || audio.subframe.number > 0 ? bits.commit() : bits.fail(Status::corrupt);
}

// A channel that is not coded gets a flat mask.
Status read_mask(const zwmad_audio_obj& audio, bool coded, Mask& mask, BitInput& bits) {
  const BandLayout& bands = *audio.subframe.bands;
  // Built aside and copied after the commit, so running out of bits leaves the old mask whole.
  // Values accumulate from 36: a first code of 62 gives 38.
  Mask fresh;
  for (int band = 0, value = 36; coded && band < bands.count; ++band) {
    const bool is_absolute = band == 0 && audio.stream.version == 1;
    value = is_absolute ? bits.number(5) + 10
                        : value + zwmad_huff_dec_get(zwmads_tbl_rgi_huff_scale.data(), bits) - 60;
    fresh.values[band] = value;
  }
  WMA_TRY(bits.commit());
  fresh.complete(bands, audio.subframe.size);
  mask = fresh;
  return Status::ok;
}

Status read_envelopes(const zwmad_audio_obj& audio, const Params& params, SubframeHeader& header,
                      Spectra& spectra, BitInput& bits) {
  const int size = audio.subframe.size;
  // The position lives in the header, so a repeated call resumes at the unfinished channel and
  // leaves the finished ones alone.
  for (; header.channel < audio.stream.channels; ++header.channel) {
    ChannelSpectrum& spectrum = spectra[header.channel];
    const bool coded = audio.ch_info[header.channel].coded;
    if (params.mode != Mode::lpc) {
      if (header.new_envelopes) WMA_TRY(read_mask(audio, coded, spectrum.mask, bits));
    } else if (header.new_envelopes) {
      const int points = params.lpc_at_sfrm_size ? size : audio.stream.frame_size;
      WMA_TRY(zwmad_lpc_dec_weights(spectrum.lpc_weights, coded, points, size, bits));
    } else {
      WMA_TRY(zwmad_lpc_resample_weights(spectrum.lpc_weights, size));
    }
  }
  return Status::ok;
}

}  // namespace

bool is_any_coded(const zwmad_audio_obj& audio) {
  return std::ranges::any_of(audio.channels(), &zwmad_ch_info::coded);
}

Status zwmad_vld_hdr_sfrm(zwmad_audio_obj& audio, const Params& params, SubframeHeader& header,
                          Spectra& spectra, BitInput& bits) {
  using State = SubframeHeader::State;
  switch (header.state) {
    case State::size:
      // Opening advances the channels' fill, so it must not run twice for one subframe; the state
      // moves on at once.
      WMA_TRY(open_standard_subframe(audio, bits));
      header.state = State::channel_flags;
      [[fallthrough]];
    case State::channel_flags:
      WMA_TRY(read_channel_flags(audio, header, bits));
      if (!is_any_coded(audio)) {
        // Nothing more is sent. Masks stay as they are, but LPC weights start each frame afresh.
        header.new_envelopes = params.mode == Mode::lpc && audio.subframe.number == 0;
        break;
      }
      header.state = State::quant_idx;
      [[fallthrough]];
    case State::quant_idx:
      WMA_TRY(read_quant_idx(header, bits));
      header.state = State::noise;
      [[fallthrough]];
    case State::noise:
      WMA_TRY(read_noise(audio, params, spectra, bits));
      header.state = State::envelope_flag;
      [[fallthrough]];
    case State::envelope_flag:
      WMA_TRY(read_envelope_flag(audio, header, bits));
      header.state = State::envelopes;
      [[fallthrough]];
    case State::envelopes: break;
  }
  return read_envelopes(audio, params, header, spectra, bits);
}

}  // namespace vemo::wma::standard
