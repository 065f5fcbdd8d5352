// Stepping through the subframes of a frame.
#pragma once

#include "wma/audio.h"
#include "wma/bit_input.h"

namespace vemo::wma {

// A subframe's decoder starts with one of these two. They fill in audio.subframe and the channels' records.

// Versions 1 and 2: all channels move together, and the size after this one is an element of the stream.
Status open_standard_subframe(zwmad_audio_obj& audio, BitInput& bits);
// Version 3: the channels that lag furthest and agree with the first of them in size. All start as `coded`.
Status open_v3_subframe(zwmad_audio_obj& audio);

// Versions 1 and 2: one size field. 0 for a size that the stream does not allow.
int read_standard_size(const StreamParams& stream, BitInput& bits);

// Moves the subframe's channels on; after the last subframe, on to the next frame.
void close_subframe(zwmad_audio_obj& audio);

// Back to the state before a stream's first frame.
void zwmad_reset_audio_obj(zwmad_audio_obj& audio);

}  // namespace vemo::wma
