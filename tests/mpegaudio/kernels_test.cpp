/*
 * Runs each signal-processing kernel and its twin through the same lambda, which draws the
 * arguments from a trial and calls the kernel it is handed. Arrays obtained through words() serve
 * as input and are compared afterwards, so kernels that work in place are covered as well. Columns
 * that the twins may fill differently have to be cleared after the call and before the lambda
 * returns.
 */
#include "mpegaudio/kernels.h"

#include <gtest/gtest.h>

#include "support/kernel_harness.h"

namespace vemo::mpegaudio {
namespace {

using test::expect_twins;
using test::Trial;

// An array of arrays of words, as input that is compared afterwards.
template <typename T>
T& words(Trial& trial) {
  // T must consist of 32-bit words without padding, as the trial supplies plain words and the cast
  // lays T over them.
  return *reinterpret_cast<T*>(trial.input<int32_t>(sizeof(T) / sizeof(int32_t)));
}

int some_slots(Trial& trial) { return std::array{12, 18, 36}[trial.number(0, 2)]; }

// The twins may leave different scratch columns.
void clear_from(auto& rows, int column) {
  for (auto& row : rows) std::fill(row.begin() + column, row.end(), 0);
}

TEST(Kernels, MatchTheirTwins) {
  // The range includes 0 and 31, as 32 subbands have 31 boundaries between them.
  expect_twins(VEMO_TWINS(zmp123d_alias_reduction),
               [](auto kernel, Trial& trial) { kernel(words<Lines>(trial), trial.number(0, 31)); });

  // Short blocks are left out: the 36-point transform serves the three long window shapes. The
  // number of subbands is a multiple of the lanes.
  expect_twins(VEMO_TWINS(zmp123d_imdct36), [](auto kernel, Trial& trial) {
    const BlockType type =
        std::array{BlockType::normal, BlockType::start, BlockType::stop}[trial.number(0, 2)];
    kernel(words<Lines>(trial), lanes * trial.number(1, 4), imdct_window(type), words<Overlap>(trial),
           words<ChannelSamples>(trial), subband_lines * trial.number(0, 1));
  });

  expect_twins(VEMO_TWINS(zmp123d_sf_dct64), [](auto kernel, Trial& trial) {
    const int slots = some_slots(trial);
    // Kept by reference, because its scratch columns are cleared once the kernel has run.
    auto& history = words<DctHistory>(trial);
    kernel(words<ChannelSamples>(trial), slots, history);
    clear_from(history, window_taps + slots);
  });

  expect_twins(VEMO_TWINS(zmp123d_sf_wndowing), [](auto kernel, Trial& trial) {
    const int slots = some_slots(trial);
    auto& samples = words<ChannelSamples>(trial);
    kernel(words<DctHistory>(trial), slots, samples);
    // With 12 slots the columns from 12 on are not part of the result.
    clear_from(samples, slots);
  });

  expect_twins(VEMO_TWINS(zmp123d_mux_l3_2ch_pck), [](auto kernel, Trial& trial) {
    const int channels = trial.number(1, 2);
    // The output has room for the largest number of slots, whatever the channel count.
    kernel(words<FrameSamples>(trial), channels, trial.output<int16_t>(channels * max_slots * subbands));
  });
}

}  // namespace
}  // namespace vemo::mpegaudio
