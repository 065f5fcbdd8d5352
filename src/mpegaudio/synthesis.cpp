/*
 * Appends the DCT of a frame's slots to the history, windows the history into PCM over the same
 * samples, and keeps the newest 16 slots for the next frame.
 */
#include "mpegaudio/synthesis.h"

#include <cstring>

#include "mpegaudio/kernels.h"

namespace vemo::mpegaudio {

void Synthesis::zmp123d_sf_run(ChannelSamples& samples, int slots) {
  kernel::zmp123d_sf_dct64(samples, slots, history_);
  kernel::zmp123d_sf_wndowing(history_, slots, samples);
  for (DctRow& row : history_) {
    // The copy is needed because the ranges overlap for fewer than 16 slots: with 12, entries 12
    // to 27 move to 0 to 15.
    std::array<int32_t, window_taps> latest;
    std::memcpy(latest.data(), &row[slots], sizeof latest);
    std::memcpy(row.data(), latest.data(), sizeof latest);
  }
}

}  // namespace vemo::mpegaudio
