/*
 * Checks the arithmetic kernels of the Vorbis decoder in two ways. The twin tests give
 * expect_twins a pair of kernels and a lambda that draws sizes and data from a Trial and calls the
 * kernel it is passed, so both see the same kind of call. The other tests compare floor lines and
 * the inverse transform with their formulas, which catches an error that twins would share.
 */
#include "ogg/decoder/kernels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ogg/decoder/mdct.h"
#include "support/kernel_harness.h"

namespace vemo::test {
namespace {

using namespace vorbis;

// Twiddles and windows never reach -1.
const int32_t* factors(Trial& trial, int count) {
  // Replaces the one value that has no positive counterpart in 32 bits, so kernels may negate a
  // factor or multiply two of them without meeting that case.
  int32_t* values = trial.input<int32_t>(count);
  std::replace(values, values + count, INT32_MIN, -INT32_MAX);
  return values;
}

// Always a power of two. A point is a pair of values, which is why buffers hold 2 * points.
int some_points(Trial& trial) { return 16 << trial.number(0, 4); }

TEST(VorbisKernels, TransformStepsMatchTheirTwins) {
  expect_twins(VEMO_TWINS(zvorbisd_pre_symmetry), [](auto kernel, Trial& trial) {
    const int points = some_points(trial);
    const int32_t* lines = trial.input<int32_t>(2 * points);
    int32_t* z = trial.output<int32_t>(2 * points);
    kernel(lines, z, points, factors(trial, 2 * points));
  });
  expect_twins(VEMO_TWINS(zvorbisd_genric_bfly), [](auto kernel, Trial& trial) {
    const int size = 32 << trial.number(0, 2);
    // A multiple of the butterfly size, so that the points divide into whole groups.
    const int points = size << trial.number(0, 2);
    int32_t* z = trial.input<int32_t>(2 * points);
    kernel(z, points, size, factors(trial, size));
  });
  const auto in_place = [](auto kernel, Trial& trial) {
    const int points = some_points(trial);
    kernel(trial.input<int32_t>(2 * points), points);
  };
  expect_twins(VEMO_TWINS(zvorbisd_bfly_32), in_place);
  expect_twins(VEMO_TWINS(zvorbisd_bfly_16), in_place);
  expect_twins(VEMO_TWINS(zvorbisd_imdct_step7), [](auto kernel, Trial& trial) {
    const int points = some_points(trial);
    int32_t* z = trial.input<int32_t>(2 * points);
    kernel(z, points, factors(trial, 2 * points));
  });
  expect_twins(VEMO_TWINS(zvorbisd_imdct_step8), [](auto kernel, Trial& trial) {
    const int points = some_points(trial);
    const int32_t* z = trial.input<int32_t>(2 * points);
    kernel(z, trial.output<int32_t>(2 * points), points);
  });
}

TEST(VorbisKernels, OverlapOutputAndLineMatchTheirTwins) {
  const auto crosslap = [](auto kernel, Trial& trial) {
    const int count = 8 * trial.number(1, 16);
    const int32_t* tail = trial.input<int32_t>(count);
    const int32_t* head = trial.input<int32_t>(count);
    const int32_t* window = factors(trial, 2 * count);
    // The output pointer is the middle of the buffer, with room for `count` values on either side
    // of it.
    kernel(trial.output<int32_t>(2 * count) + count, tail, head, window, count);
  };
  expect_twins(VEMO_TWINS(zvorbisd_crosslap1), crosslap);
  expect_twins(VEMO_TWINS(zvorbisd_crosslap2), crosslap);
  expect_twins(VEMO_TWINS(zvorbisd_output_to_pcm_16bit), [](auto kernel, Trial& trial) {
    // The range starts at 0, so an empty run is part of the test.
    const int count = 16 * trial.number(0, 8);
    const int32_t* samples = trial.input<int32_t>(count, trial.number(24, 32));
    kernel(samples, trial.output<int16_t>(count), count);
  });
  expect_twins(VEMO_TWINS(zvorbisd_render_line), [](auto kernel, Trial& trial) {
    // Lines may start or end beyond the 128 values of the buffer, so the kernel has to stop at the
    // limit it is given. The width is at least 1, which keeps the slope's division valid.
    const int x0 = trial.number(0, 140);
    const int x1 = x0 + trial.number(1, 100);
    const int y0 = trial.number(0, 255);
    const int y1 = trial.number(0, 255);
    kernel(128, x0, x1, y0, y1, (y1 - y0) / (x1 - x0), trial.input<int32_t>(128));
  });
}

TEST(VorbisKernels, LinesTakeTheHeightsOfTheStandard) {
  for (const int width : {1, 3, 7, 85, 255, 256, 1021, 4095, 32767, 32768}) {
    for (const int rise : {-255, -254, -85, -8, -1, 0, 1, 8, 85, 254, 255}) {
      // Falling lines start at 255 and rising ones at 0, which keeps every height within 0 to 255.
      const int y0 = rise < 0 ? 255 : 0;
      LineGains gains(width, y0, y0 + rise, rise / width);
      for (int x = 0; x < std::min(width, max_lines); ++x) {
        // The position of the returned gain in the table is the height. The division rounds
        // towards zero: a fall of 8 over 3 has 255 - 2 = 253 at x = 1.
        ASSERT_EQ(&gains.next() - zvorbisd_tbl_flr_fromdb.data(), y0 + rise * x / width)
            << rise << '/' << width;
      }
    }
  }
}

// A full spectrum, so that any bias of the products adds up.
TEST(VorbisKernels, TheTransformFollowsItsFormulaAtEverySize) {
  std::mt19937 random(1);
  for (int n = min_block_size; n <= max_block_size; n *= 2) {
    zvorbisd_mdct_lut lut;
    // The table is made for a pair of block sizes, and the transform below uses the second.
    ASSERT_TRUE(mdct_lut_init(lut, {min_block_size, n}));
    std::vector<int32_t> spectrum(n / 2);
    for (int32_t& line : spectrum) line = static_cast<int32_t>(random() % 400001) - 200000;
    std::vector<int32_t> block = spectrum;
    // Works in place on n / 2 values; the other buffer of that size is scratch space.
    inverse_mdct(lut[1], block.data(), std::vector<int32_t>(n / 2).data());

    // Each formula value costs n / 2 cosines, so only some positions are checked: 0 to 4, then 6,
    // 9, 13 and on in growing steps.
    for (int j = 0; j < n / 4; j = j < 4 ? j + 1 : j * 3 / 2) {
      const auto sample = [&](int i) {
        double sum = 0;
        for (int k = 0; k < n / 2; ++k) {
          sum += spectrum[k] * std::cos(2 * M_PI / n * (i + 0.5 + n / 4) * (k + 0.5));
        }
        return sum;
      };
      constexpr int half_a_16_bit_step = 256;
      // Only half of the n output samples are stored, as the others follow by symmetry. The first
      // quarter holds samples n / 4 - 1 down to 0, the second those from 3n / 4 up: for n = 64
      // they begin with samples 15 and 48.
      EXPECT_NEAR(block[j], sample(n / 4 - 1 - j), half_a_16_bit_step) << n << ", head " << j;
      EXPECT_NEAR(block[n / 4 + j], sample(3 * n / 4 + j), half_a_16_bit_step) << n << ", tail " << j;
    }
  }
}

}  // namespace
}  // namespace vemo::test
