// What precedes the coefficients of a version 1 or 2 subframe.
#pragma once

#include <array>

#include "wma/audio.h"
#include "wma/standard/params.h"
#include "wma/standard/spectrum.h"

namespace vemo::wma::standard {

struct SubframeHeader {
  enum class State : uint8_t { size, channel_flags, quant_idx, noise, envelope_flag, envelopes };
  State state = State::size;
  int channel = 0;  // whose envelope is next

  bool mid_side = false;
  int quant_idx = 1;  // dB
  bool new_envelopes = false;

  // The width of an escaped level: finer steps need larger levels.
  int esc_level_bits() const {
    return quant_idx < 15 ? 13 : quant_idx < 32 ? 12 : quant_idx < 40 ? 11 : quant_idx < 45 ? 10 : 9;
  }
};

using Spectra = std::array<ChannelSpectrum, 2>;

// Opens the subframe and reads its header. `header` starts out as constructed.
Status zwmad_vld_hdr_sfrm(zwmad_audio_obj& audio, const Params& params, SubframeHeader& header,
                          Spectra& spectra, BitInput& bits);

bool is_any_coded(const zwmad_audio_obj& audio);

}  // namespace vemo::wma::standard
