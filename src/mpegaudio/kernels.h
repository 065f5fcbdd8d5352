#pragma once

#include <cstdint>

#include "common/kernel.h"
#include "mpegaudio/layer3/granule.h"
#include "mpegaudio/layer3/imdct.h"
#include "mpegaudio/samples.h"
#include "mpegaudio/synthesis.h"

namespace vemo::mpegaudio {

inline constexpr int row_stride = std::tuple_size_v<SampleRow>;

// Runs of four that cover the 18 values of a subband; the last overlaps the one before.
inline constexpr int subband_quads[] = {0, 4, 8, 12, 14};

namespace portable {

// The eight butterflies across each of the first `boundaries` boundaries between subbands.
void zmp123d_alias_reduction(Lines& lines, int boundaries);

// The long transform, with window and overlap, of the first `count` subbands, a multiple of `lanes`, into the
// 18 slots from `first_slot` on.
void zmp123d_imdct36(const Lines& lines, int count, const ImdctWindow& window, Overlap& overlap,
                     ChannelSamples& samples, int first_slot);

// The two halves of the synthesis. Either may go on into the scratch columns beyond `slots`.
void zmp123d_sf_dct64(const ChannelSamples& samples, int slots, DctHistory& history);
void zmp123d_sf_wndowing(const DctHistory& history, int slots, ChannelSamples& samples);

// A stereo frame of max_slots slots as 16-bit PCM: interleaved for 2 channels, mixed down for 1.
void zmp123d_mux_l3_2ch_pck(const FrameSamples& samples, int channels, int16_t* pcm);

}  // namespace portable

namespace neon {
decltype(portable::zmp123d_alias_reduction) zmp123d_alias_reduction;
decltype(portable::zmp123d_imdct36) zmp123d_imdct36;
decltype(portable::zmp123d_sf_dct64) zmp123d_sf_dct64;
decltype(portable::zmp123d_sf_wndowing) zmp123d_sf_wndowing;
decltype(portable::zmp123d_mux_l3_2ch_pck) zmp123d_mux_l3_2ch_pck;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::mpegaudio
