// Where BSAC frames differ from others on the way from quantised lines to the spectrum. Their lines are in
// window order from the start, and their scale factors have the offset of 100 taken off.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/bsac/header.h"
#include "aac/decoder/stereo.h"

namespace vemo::aac::bsac {

// A band can be noise and intensity at once, so only the latter is kept as its codebook, in the first
// channel.
struct NoiseBand {
  std::array<bool, max_channels> in_channel;
  uint8_t mode;  // with 0 the second channel gets no noise
};

using NoiseBands = PerBand<NoiseBand>;

// For lines that zaacd_inverse_quantization has made Q11.
void apply_scalefactors_bsac(const zaacd_stream_rec& stream, int32_t* lines);

// Both steps, for every channel.
void dequantise(std::span<Channel> channels);

// Writes the intensity bands of `right`, whose scale factors hold the positions.
void is_decode_bsac(const Channel& left, Channel& right);

// M/S, noise substitution and intensity stereo.
void apply_band_tools(std::span<Channel> channels, const NoiseBands& bands, NoiseGenerator& noise);

}  // namespace vemo::aac::bsac
