/*
 * Runs the AAC kernels on drawn arguments and leaves the judging to expect_twins, since no
 * expected value is written down here. A test hands over the twins that VEMO_TWINS names together
 * with a generic lambda, which takes the kernel as a parameter and so serves whichever one is
 * passed in. The lambda draws sizes, windows, shifts and buffers from its Trial and then calls the
 * kernel once or, for the scale factors, several times. A result that is returned and not written
 * to a buffer has to be recorded by hand.
 */
#include <gtest/gtest.h>

#include "aac/decoder/dequantise.h"
#include "aac/decoder/filter_bank_kernels.h"
#include "aac/decoder/output_kernels.h"
#include "aac/mdct_kernels.h"
#include "aac/windows.h"
#include "support/kernel_harness.h"

namespace vemo::aac {
namespace {

using test::expect_twins;
using test::Trial;

int any_line_count(Trial& trial) { return trial.number(0, 1) ? frame_length : short_length; }

// The table must fit the size: short blocks have a single choice, while the long size picks
// between the long and the stop window. Any count other than short_length is treated as
// frame_length.
const int32_t* any_window(Trial& trial, int lines) {
  const auto shape = static_cast<WindowShape>(trial.number(0, 1));
  if (lines == short_length) return short_window(shape);
  return trial.number(0, 1) ? long_window(shape) : stop_window(shape);
}

TEST(Kernels, ForwardTransform) {
  expect_twins(VEMO_TWINS(zaac_tf_windowing), [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    // The two windows are drawn separately, so their shapes may differ, as they do where a stream
    // changes shape. Twice as many samples go in as lines come out.
    kernel(lines, trial.input<int16_t>(2 * lines), any_window(trial, lines), any_window(trial, lines),
           trial.output<int32_t>(lines));
  });
  // The three stages share one signature, with as many values out as in, so one lambda serves
  // them.
  const auto stage = [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    kernel(lines, trial.input<int32_t>(lines), trial.output<int32_t>(lines));
  };
  expect_twins(VEMO_TWINS(zaac_tf_pre_fft), stage);
  expect_twins(VEMO_TWINS(zaac_tf_fft), stage);
  expect_twins(VEMO_TWINS(zaac_tf_post_fft), stage);
}

TEST(Kernels, InverseTransform) {
  expect_twins(VEMO_TWINS(zaacd_max_norm), [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    int32_t* values = trial.output<int32_t>(lines);
    // One drawn value lands at a drawn place from 0 to lines - 1, so that over many trials
    // different positions decide the result.
    values[trial.number(0, lines - 1)] = *trial.input<int32_t>(1);
    // The kernel is told 2 * lines although the buffer holds only lines values. Its result is a
    // return value, hence the record.
    trial.record(kernel(2 * lines, values));
  });
  expect_twins(VEMO_TWINS(zaacd_pre_fft), [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    kernel(2 * lines, trial.number(-11, 24), trial.input<int32_t>(lines), trial.output<int32_t>(lines));
  });
  expect_twins(VEMO_TWINS(zaacd_rad4_bfly), [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    kernel(2 * lines, trial.input<int32_t>(lines), trial.output<int32_t>(lines));
  });
  expect_twins(VEMO_TWINS(zaacd_pr_long), [](auto kernel, Trial& trial) {
    kernel(trial.input<int32_t>(frame_length), trial.output<int32_t>(frame_length));
  });
  expect_twins(VEMO_TWINS(pr_short), [](auto kernel, Trial& trial) {
    kernel(trial.input<int32_t>(short_length), trial.output<int32_t>(short_length));
  });
  expect_twins(VEMO_TWINS(zaacd_post_fft), [](auto kernel, Trial& trial) {
    const int lines = any_line_count(trial);
    // Unlike the earlier stages, this one writes twice as many values as it reads, so the output
    // needs 2 * lines.
    kernel(2 * lines, trial.number(-13, 19), trial.input<int32_t>(lines), trial.output<int32_t>(2 * lines));
  });
}

TEST(Kernels, Windowing) {
  const auto overlap_add = [](auto kernel, Trial& trial) {
    const int count = any_line_count(trial);
    int32_t* overlap = trial.input<int32_t>(count);
    // In about half the trials the output is the overlap buffer itself, so a kernel must read an
    // overlap value before it overwrites it.
    int32_t* output = trial.number(0, 1) ? overlap : trial.output<int32_t>(count);
    kernel(count, any_window(trial, count), trial.input<int32_t>(count), overlap, output);
  };
  expect_twins(VEMO_TWINS(zaacd_wola), overlap_add);
  expect_twins(VEMO_TWINS(zaacd_rev_wola), overlap_add);
  expect_twins(VEMO_TWINS(zaacd_rev_win), [](auto kernel, Trial& trial) {
    const int count = any_line_count(trial);
    kernel(count, any_window(trial, count), trial.input<int32_t>(count), trial.output<int32_t>(count));
  });
}

TEST(Kernels, ScaleFactors) {
  expect_twins(VEMO_TWINS(zaacd_apply_sf), [](auto kernel, Trial& trial) {
    // Fixed exponents sit on and around 32, the width of the values, where a plain C++ shift stops
    // being defined; the drawn one covers the ordinary range.
    for (const int exponent : {-2000, -33, -32, -31, 0, 31, 32, 256, trial.number(-30, 30)}) {
      // Counts are multiples of four from 0 to 96, so an empty band comes up too. The kernel works
      // in place on its only buffer.
      const int count = 4 * trial.number(0, 24);
      kernel(exponent, trial.number(0, 3), count, trial.input<int32_t>(count));
    }
  });
}

TEST(Kernels, Output) {
  static constexpr int length = 64;
  expect_twins(VEMO_TWINS(zaacd_dnmix_3fr_2sr_lo_ro), [](auto kernel, Trial& trial) {
    int32_t* slots[5];
    for (int32_t*& slot : slots) slot = trial.input<int32_t>(length);
    kernel(length, slots);
  });
  expect_twins(VEMO_TWINS(zaacd_output_to_pcm_16bit), [](auto kernel, Trial& trial) {
    kernel(length, trial.input<int32_t>(length, trial.number(24, 32)), trial.output<uint8_t>(2 * length));
  });
  expect_twins(VEMO_TWINS(to_biased_16bit), [](auto kernel, Trial& trial) {
    kernel(length, trial.input<int32_t>(length, trial.number(24, 32)), trial.output<int16_t>(length));
  });
  expect_twins(VEMO_TWINS(interleave_16bit), [](auto kernel, Trial& trial) {
    kernel(length, trial.input<uint8_t>(2 * length), trial.input<uint8_t>(2 * length),
           trial.output<uint8_t>(4 * length + 1) + 1);
  });
}

}  // namespace
}  // namespace vemo::aac
