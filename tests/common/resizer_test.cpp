/*
 * Checks the resizer by hand-worked pictures, by its sampling steps, by what it refuses and by its
 * kernels. The helper resize() creates a context, feeds it the source whole or in chunks, and
 * returns the picture written through the destination pointer of the config. Whole mode serves as
 * the reference for line mode, and error_of() ties the error of a creation to whether a context
 * came back.
 */
#include "vemo/resizer.h"

#include <random>

#include "common/handle.h"
#include "common/resizer/interpolation.h"
#include "support/fixtures.h"
#include "support/kernel_harness.h"
#include "support/resources.h"

namespace vemo::resizer {
namespace {

using namespace test;

struct Format {
  int32_t code;
  int source_bytes, destination_bytes;
};

constexpr Format grey = {20, 1, 1}, rgb = {21, 3, 3}, rgb_to_565 = {23, 3, 2}, rgb565 = {25, 2, 2},
                 rgba = {29, 4, 4};

struct Size {
  int width, height;
};

// With `chunk` 0 the picture goes in whole. Each chunk is a copy, so that reading outside it shows.
ByteVector resize(Format format, const ByteVector& source, Size from, Size to, int chunk = 0) {
  ByteVector result(to.width * to.height * format.destination_bytes);
  // Strides count pixels, not bytes: the source stride is the plain width even where a pixel has
  // three bytes.
  const zcmn_irsz_cfg config = {format.code, chunk ? ZCMN_IRSZ_BY_LINES : ZCMN_IRSZ_WHOLE,
                                from.width,  from.height,
                                from.width,  chunk,
                                to.width,    to.height,
                                to.width,    result.data()};
  const Scoped<zcmn_irsz_ctx, zcmn_irsz_delete> resizer(zcmn_irsz_create(&config, nullptr));
  const int line_bytes = from.width * format.source_bytes;
  for (int first = 0, count = 0; first < from.height; first += count) {
    // The last chunk may be shorter: 17 lines by 8 go in as 8, 8 and 1.
    count = std::min(chunk ? chunk : from.height, from.height - first);
    const ByteVector lines(source.begin() + first * line_bytes,
                           source.begin() + (first + count) * line_bytes);
    EXPECT_EQ(zcmn_irsz(resizer.get(), lines.data(), first, count), 0);
  }
  return result;
}

TEST(Resizer, InterpolatesInEighths) {
  // Four columns from two advance by 1/4 and two rows from two by 1/2. The 101 is the mean of 20
  // and 183.75, that is 101.875 with its fraction cut off.
  EXPECT_EQ(resize(grey, {0, 80, 160, 255}, {2, 2}, {4, 2}), (ByteVector{0, 20, 40, 60, 80, 101, 123, 145}));
  EXPECT_EQ(resize(rgba, {0, 8, 16, 24, 8, 8, 0, 4, 0, 8, 16, 24, 8, 8, 0, 4}, {2, 2}, {2, 1}),
            (ByteVector{0, 8, 16, 24, 4, 8, 8, 14}));
  // Red fading to blue.
  EXPECT_EQ(resize(rgb565, {0, 0xF8, 0x1F, 0, 0, 0xF8, 0x1F, 0}, {2, 2}, {2, 1}),
            (ByteVector{0, 0xF8, 0x0F, 0x78}));
  // Red 255 becomes 31, green 4 and blue 8 become 1 each; together they are 0xF821, stored low
  // byte first.
  EXPECT_EQ(resize(rgb_to_565, {255, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 2}, {1, 1}),
            (ByteVector{0x21, 0xF8}));

  // A ratio of 10 samples every eighth pixel: the second output lies at 1.0 on that grid.
  ByteVector ramp(2 * 20);
  // Place 1 on that grid is source pixel 8, hence 8 * 8 / 2 = 32. The largest value, 19 * 19 / 2 =
  // 180, still fits a byte.
  for (int i = 0; i < 20; ++i) ramp[i] = static_cast<uint8_t>(i * i / 2);
  EXPECT_EQ(resize(grey, ramp, {20, 2}, {2, 1}), (ByteVector{0, 32}));
}

TEST(Resizer, StrongerReductionsSampleSparser) {
  // The shift rises at the ratios 3, 5, 9 and 17, and rows stand on both sides of each border. A
  // ratio of 400 still gives 4, and enlarging gives 0.
  const struct {
    int source, destination, shift;
  } cases[] = {{100, 50, 0},  {299, 100, 0},  {300, 100, 1},  {499, 100, 1},  {500, 100, 2}, {899, 100, 2},
               {900, 100, 3}, {1000, 100, 3}, {1699, 100, 3}, {1700, 100, 4}, {4000, 10, 4}, {50, 100, 0}};
  for (const auto& c : cases) {
    const Axis axis(c.source, c.destination);
    EXPECT_EQ(axis.shift, c.shift) << c.source << " to " << c.destination;
    // The step has 18 fractional bits and counts grid steps of 1 << shift pixels. For 1000 to 100,
    // 999 >> 3 is 124, so each output pixel advances 1.24 grid steps, or 9.92 source pixels.
    EXPECT_EQ(axis.step, (int64_t{(c.source - 1) >> c.shift} << 18) / c.destination) << c.source;
    // The last output pixel and its right or lower neighbour stay inside the source.
    EXPECT_LT(axis.after(c.destination - 1), c.source) << c.source << " to " << c.destination;
  }
}

TEST(Resizer, LineModeEqualsWholePictureMode) {
  std::mt19937 random(1);
  for (const Format format : {grey, rgb, rgb_to_565, rgb565, rgba}) {
    for (const int source_height : {2, 3, 8, 17, 64, 100, 720}) {
      ByteVector source(9 * source_height * format.source_bytes);
      for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
      for (const int height : {1, 2, 5, 16, 33, 72, 150, 800}) {
        const ByteVector whole = resize(format, source, {9, source_height}, {6, height});
        // A chunk border may part two source lines that one output line blends, while 64 lines
        // take the small pictures in one go. The bytes must not depend on it.
        for (const int chunk : {1, 2, 8, 64}) {
          ASSERT_EQ(resize(format, source, {9, source_height}, {6, height}, chunk), whole)
              << format.code << ": " << source_height << " to " << height << " by " << chunk;
        }
      }
    }
  }
}

int32_t error_of(const zcmn_irsz_cfg& config) {
  // Starts as neither success nor an expected error, so that a creation which succeeds without
  // writing 0 is noticed.
  int32_t error = 1;
  const Scoped<zcmn_irsz_ctx, zcmn_irsz_delete> resizer(zcmn_irsz_create(&config, &error));
  EXPECT_EQ(resizer != nullptr, error == 0);
  return error;
}

TEST(Resizer, CreateReportsWhatItRefuses) {
  const auto error_with = [](int32_t format, int32_t mode) {
    return error_of({format, mode, 4, 4, 4, 2, 2, 2, 2, nullptr});
  };
  EXPECT_EQ(error_with(22, 10), -4);
  EXPECT_EQ(error_with(20, 12), -2);
  std::vector<int32_t> errors;
  fail_each_allocation([&] { errors.push_back(error_with(20, 11)); });
  // Creation allocates twice: a failure of the first or the second gives -3, and the third run has
  // nothing left to fail.
  EXPECT_EQ(errors, (std::vector<int32_t>{-3, -3, 0}));
  EXPECT_EQ(zcmn_irsz_create(nullptr, nullptr), nullptr);
}

// Each would divide by zero, read outside the source or write outside the destination.
TEST(Resizer, CreateRefusesSizesItCannotSpan) {
  const auto config = [](auto change) {
    // Two source pixels each way are the least, as blending needs a neighbour. The refused rows
    // start from this config and push it over a bound.
    zcmn_irsz_cfg c = {ZCMN_IRSZ_RGB888, ZCMN_IRSZ_BY_LINES, 2, 2, 2, 1, 1, 1, 1, nullptr};
    change(c);
    return c;
  };
  const zcmn_irsz_cfg smallest = config([](zcmn_irsz_cfg&) {});
  EXPECT_EQ(error_of(smallest), 0);
  // A chunk may be longer than the picture, so the 3 below is not refused for its size.
  EXPECT_EQ(error_of(config([](zcmn_irsz_cfg& c) { c.chunk_lines = 1 << 30; })), 0);
  const zcmn_irsz_cfg refused[] = {
      config([](zcmn_irsz_cfg& c) { c.destination_width = 0; }),
      config([](zcmn_irsz_cfg& c) { c.destination_height = 0; }),
      config([](zcmn_irsz_cfg& c) { c.destination_height = -1; }),
      config([](zcmn_irsz_cfg& c) { c.source_width = c.source_height = c.source_stride = 1; }),
      config([](zcmn_irsz_cfg& c) { c.source_height = 1; }),
      config([](zcmn_irsz_cfg& c) { c.source_width = -2; }),
      config([](zcmn_irsz_cfg& c) { c.source_stride = 1; }),
      config([](zcmn_irsz_cfg& c) { c.destination_width = c.destination_stride + 1; }),
      config([](zcmn_irsz_cfg& c) { c.chunk_lines = 0; }),
      config([](zcmn_irsz_cfg& c) { c.chunk_lines = 3; }),
      config([](zcmn_irsz_cfg& c) { c.chunk_lines = INT32_MIN; }),
  };
  for (const zcmn_irsz_cfg& c : refused) EXPECT_EQ(error_of(c), ZCMN_IRSZ_BAD_ARGUMENT) << &c - refused;
  zcmn_irsz_cfg whole = refused[0];
  whole.mode = ZCMN_IRSZ_WHOLE;
  EXPECT_EQ(error_of(whole), ZCMN_IRSZ_BAD_ARGUMENT);
  // Row 8 is the one with chunk_lines 0; the index has to follow when rows before it are added or
  // removed.
  whole = refused[8];
  whole.mode = ZCMN_IRSZ_WHOLE;
  EXPECT_EQ(error_of(whole), 0);  // whole pictures have no chunks
}

TEST(Resizer, KernelsMatchTheirTwins) {
  expect_twins(VEMO_TWINS(zcmn_irsz8b_line), [](auto resize_row, Trial& trial) {
    const int width = trial.number(2, 300);
    const Axis x(width, trial.number(1, 100));
    resize_row(x, {trial.input<uint8_t>(width), trial.input<uint8_t>(width), trial.number(0, 7)},
               trial.output<uint8_t>(x.size));
  });
  expect_twins(VEMO_TWINS(zcmn_irsz8b_full), [](auto resize_all, Trial& trial) {
    // The strides 53 and 71 exceed the widths, 50 and at most 70, so that stride and width are
    // told apart. The buffers are sized for the greatest height.
    const Geometry geometry = {{50, trial.number(1, 70)}, {20, trial.number(1, 30)}, 53, 71};
    const uint8_t* source = trial.input<uint8_t>(53 * 20);
    resize_all(geometry, source, trial.output<uint8_t>(71 * 30));
  });
}

}  // namespace
}  // namespace vemo::resizer
