// What a subframe's header says about the spectra of its channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/memory.h"
#include "wma/stream_params.h"

namespace vemo::wma::standard {

// The part of a band that lies between the noise cut-off and the end of the coded range, and is sent as
// noise.
struct NoiseBand {
  int begin;
  int end;
  int power;         // dB
  fast_float scale;  // the envelope's level here over its level in the last such band
};

// The envelope of the LPC mode: one weight for each coefficient.
struct LpcWeights {
  AlignedBuffer<uint32_t> values;  // Q21
  uint32_t max = 0;
  int sfrm_size = 0;  // for which they stand; 0 until there have been any
};

struct ChannelSpectrum {
  // One of these is the envelope. It lasts until the next is sent.
  Mask mask;
  LpcWeights lpc_weights;

  std::array<NoiseBand, max_bands> noise_room{};
  int noise_count = 0;

  // The quantised values of the coded range, less the noise bands. The high-rate mode needs no room for them.
  AlignedBuffer<int32_t> levels;
  int coef_count = 0;

  std::span<NoiseBand> noise_bands() { return std::span(noise_room).first(noise_count); }
  std::span<const NoiseBand> noise_bands() const { return std::span(noise_room).first(noise_count); }
};

// A mask as a subframe sees it, which may have another size than the one that brought it.
struct ScaledMask {
  const Mask& mask;
  const BandLayout& bands;  // of the mask's own size
  int shift;                // from positions in the subframe to positions among these bands

  ScaledMask(const StreamParams& stream, const Mask& source, int sfrm_size)
      : mask(source),
        bands(stream.bands_of(source.sfrm_size)),
        shift(zwmad_log2(source.sfrm_size) - zwmad_log2(sfrm_size)) {}

  int band_of(int position) const { return bands.band_of(shift_signed(position, shift)); }
  // The first position in a later band.
  int end_of(int band) const { return -shift_signed(-bands.edges[band + 1], -shift); }
};

}  // namespace vemo::wma::standard
