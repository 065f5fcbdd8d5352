// The transforms and windows against their definitions, and the kernels against their twins.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/kernel_harness.h"
#include "support/pcm.h"

#include "wma/overlap.h"
#include "wma/pcm_kernels.h"

namespace vemo::wma {
namespace {

using test::Samples;
using test::Trial;

constexpr double pi = std::numbers::pi;

// The tables are built once, at the first call, for the largest size that the tests use. The tests
// share them, so none may change them.
Transform& shared_transform() {
  static Transform transform = [] {
    Transform tables;
    EXPECT_TRUE(tables.allocate(8192));
    return tables;
  }();
  return transform;
}

Samples noise(int count, int bits) {
  std::mt19937 random(count);
  Samples samples(count);
  // The shift keeps the sign and leaves `bits` bits: 20 bits give values from -524288 to 524287.
  // Seeding with the count makes each signal repeatable.
  for (int32_t& sample : samples) sample = static_cast<int32_t>(random()) >> (32 - bits);
  return samples;
}

// Checks the two ends and some values between.
void expect_transform(const Samples& input, const Samples& output, double (*basis)(double), double scale,
                      double tolerance) {
  const int size = std::ssize(input);
  for (int i = 0; i < 12; ++i) {
    // Twelve positions spread from 0 to size - 1. At size 16, i = 5 gives 5 * 15 / 11 = 6. Each
    // takes a sum over the whole input, so checking all of them would grow with the square of the
    // size.
    const int k = i * (size - 1) / 11;
    double sum = 0;
    // With the cosine as basis this is the type IV cosine transform, and with the sine the type IV
    // sine transform.
    for (int n = 0; n < size; ++n) sum += input[n] * basis(pi / size * (n + 0.5) * (k + 0.5));
    EXPECT_NEAR(output[k], scale * sum, tolerance) << "value " << k << " of " << size;
  }
}

TEST(Transform, MatchesTheDefinitionsAtEverySize) {
  for (int size = 16; size <= 8192; size *= 2) {
    const Samples input = noise(size, 30);
    // The fixed-point form of 2 / size, with 1 << 30 as one: size 16 gives 1 << 27, which is
    // 0.125.
    const auto pro_scale = static_cast<int32_t>((1U << 31) / size);
    Samples x = input;
    zwmad_dct4_std(shared_transform(), x.data(), 2.0F / size, size);
    expect_transform(input, x, std::cos, 2.0 / size, 12);

    // The transforms work in place, so each starts from a fresh copy of the input.
    x = input;
    const uint32_t magnitude = zwmad_audct4(shared_transform(), x.data(), pro_scale, size);
    expect_transform(input, x, std::cos, 2.0 / size, 10);
    // The returned magnitude is the bitwise OR of the absolute values, not their maximum: 5 and 2
    // would give 7. Its highest bit still shows how many bits the largest value needs.
    uint32_t bits = 0;
    for (const int32_t value : x) bits |= std::abs(value);
    EXPECT_EQ(magnitude, bits);

    x = input;
    zwmad_audst4(shared_transform(), x.data(), pro_scale, size, true);
    expect_transform(input, x, std::sin, 2.0 / size, 10);
  }
}

// At 256 values the usual 2 / size would be about 0.0078. The scales here lie on both sides of it.
TEST(Transform, TakesAnyScale) {
  // The last input leaves no room for its gain, so the result is shifted afterwards.
  const std::tuple<float, int, int> cases[] = {{0.0007F, 28, 12}, {0.3F, 16, 12}, {1.0F, 26, 12 << 4}};
  for (const auto& [scale, bits, tolerance] : cases) {
    const Samples input = noise(256, bits);
    Samples x = input;
    zwmad_dct4_std(shared_transform(), x.data(), scale, 256);
    expect_transform(input, x, std::cos, scale, tolerance);
  }
}

// Offsets count from half a block before the block's start, so its start lies at size / 2 and its
// end at 3 * size / 2. A transition is centred there and as long as the smaller neighbour: for 256
// before 1024 it is 512 - 128 to 512 + 128. Switching off the overlap at the start leaves an empty
// transition at 512 and does not touch the one at the end. A limit of 441 gives 256, the power of
// two below it.
TEST(Overlap, TransitionsFollowTheNeighboursAndTheRule) {
  const auto bounds = [](Transition transition) { return std::pair(transition.begin, transition.end); };
  EXPECT_EQ(bounds(zwmad_calc_q1_q2({}, 256, 1024)), std::pair(384, 640));
  EXPECT_EQ(bounds(zwmad_calc_q1_q2({}, 1024, 256)), std::pair(0, 256));
  EXPECT_EQ(bounds(zwmad_calc_q3_q4({.ovl_at_start = false}, 1024, 256)), std::pair(1408, 1664));
  EXPECT_EQ(bounds(zwmad_calc_q1_q2({.ovl_at_start = false}, 256, 1024)), std::pair(512, 512));
  EXPECT_EQ(zwmad_calc_q1_q2({.limit = 441}, 2048, 2048).length(), 256);
  EXPECT_EQ(zwmad_calc_q3_q4({.limit = 0}, 2048, 2048).length(), min_window_size);
}

// One block of a signal: windowed, folded, and taken through both transforms and back.
struct Block {
  // Copies twice the block's size, from half a block before `start` to half a block after the
  // block's end. The signal must reach that far on both sides.
  Block(const int32_t* start, int prev_size, int its_size, int next_size)
      : size(its_size), values(start - size / 2, start + 3 * size / 2) {
    Transform& transform = shared_transform();
    zwmad_apply_win(transform, {}, values.data(), prev_size, size, next_size);
    zwmad_apply_reflection_v3(values.data(), size);
    // The type IV cosine transform is its own inverse up to a factor of 2 / size. The first pass
    // has a scale of one and the second has that factor, so the folded values return, apart from
    // rounding.
    for (const int32_t scale : {1 << 30, static_cast<int32_t>((1U << 31) / size)}) {
      zwmad_audct4(transform, values.data(), scale, size);
    }
  }

  // The pointers lead into `values`, so the block must outlive them. The first `size` values are
  // the cosine half and the next `size` the sine half.
  Halves halves() { return {values.data(), values.data() + size, size}; }

  // Must stay declared before `values`, whose initializer reads it.
  int size;
  Samples values;
};

TEST(Overlap, SeparateBuffersGiveTheSignalBack) {
  const Samples signal = noise(1024, 20);
  for (const auto& [first_size, second_size] : {std::pair(128, 128), {256, 32}, {64, 256}}) {
    const int32_t* boundary = &signal[512];
    // An overlap yields the signal from the middle of the first block to the middle of the second:
    // sizes 256 and 32 give 128 + 16 = 144 samples.
    const test::SampleSpan expected(boundary - first_size / 2, boundary + second_size / 2);
    for (const OlaMode mode : {OlaMode{.dct = true}, {.dct = true, .flip = true}, {.dst = true}}) {
      // The outer neighbours are of size 16, so the transitions at the far ends are short and stay
      // outside the stretch that is compared.
      Block first(boundary - first_size, 16, first_size, second_size);
      Block second(boundary, first_size, second_size, 16);
      Samples history(first_size / 2);
      // This has to come before the history is taken. The same flag then goes to
      // zwmad_shift_history_v3 and zwmad_ola_v3, and all three must agree.
      if (mode.flip) kernel::zwmad_flip_coeff(first.values.data(), first_size);
      zwmad_shift_history_v3(history.data(), first.values.data(), first_size, mode.flip);
      Samples output(expected.size());
      ASSERT_EQ(zwmad_ola_v3(shared_transform(), {}, mode, {history.data(), first.halves().dst, first_size},
                             second.halves(), output.data()),
                Status::ok);
      EXPECT_LE(test::difference(output, expected).peak, 80) << first_size << mode.dst << mode.flip;
    }
  }
}

TEST(Overlap, AFinishedHistoryIsAveragedWithBothTransforms) {
  const Samples signal = noise(256, 20);
  const int32_t* boundary = &signal[128];
  Block block(boundary, 64, 64, 64);
  // Both transforms together give twice the signal under the squared window; the history has the rest.
  Samples history(64);
  // The squared cosine falls from nearly 1 to nearly 0 over the 64 samples around the boundary.
  // The block brings the squared sine of the same angle, and the two add up to one.
  for (int n = 0; n < 64; ++n)
    history[n] = std::lround(2 * boundary[n - 32] * std::pow(std::cos(pi * (n + 0.5) / 128), 2));
  Samples output(64);
  const auto overlap = [&](OlaMode mode) {
    // A null stands in for the previous block's sine half, since the history alone holds what
    // remains of that block.
    return zwmad_ola_v3(shared_transform(), {}, mode, {history.data(), nullptr, 64}, block.halves(),
                        output.data());
  };
  // Here the sine transform alone with a flip is refused, and so is a mode with neither transform.
  // The last call uses the same history, so the refused ones must leave it as it was.
  EXPECT_EQ(overlap({.dst = true, .flip = true}), Status::failed);
  EXPECT_EQ(overlap({}), Status::failed);
  ASSERT_EQ(overlap({.dct = true, .dst = true}), Status::ok);
  EXPECT_LE(test::difference(output, {boundary - 32, 64}).peak, 80);
}

TEST(Kernels, OfTheTransformMatchTheirTwins) {
  const Transform& tables = shared_transform();
  const auto pre = [&](auto kernel, Trial& trial) {
    const int size = 16 << trial.number(0, 4);
    kernel(trial.input<int32_t>(size), size, tables.twiddles(size), trial.output<int32_t>(size));
  };
  const auto fft = [&](auto kernel, Trial& trial) {
    // The upper bound is itself drawn at random, which favours small sizes. 4096 points are the
    // most, half of the 8192 that the tables are made for.
    const int points = 8 << trial.number(0, trial.number(0, 9));
    // Twice the room that the points need. The kernel returns a pointer to its result, which need
    // not be the start of the buffer, so the output is copied from there.
    Samples work(4 * points);
    std::copy_n(trial.input<int32_t>(2 * points, 31), 2 * points, work.data());
    std::copy_n(kernel(work.data(), points, tables.fft_twiddles()), 2 * points,
                trial.output<int32_t>(2 * points));
  };
  const auto post = [&](auto kernel, Trial& trial) {
    const int size = 16 << trial.number(0, 4);
    const int32_t* input = trial.input<int32_t>(size);
    // The kernel gets a copy that it may overwrite, which lives until the call is recorded. The
    // return value is compared along with the output.
    trial.record(kernel(Samples(input, input + size).data(), size, tables.twiddles(size),
                        trial.output<int32_t>(size)));
  };
  test::expect_twins(VEMO_TWINS(zwmad_pre_fft), pre);
  test::expect_twins(VEMO_TWINS(zwmad_pre_fft_std), pre);
  test::expect_twins(VEMO_TWINS(zwmad_fft), fft);
  test::expect_twins(VEMO_TWINS(zwmad_fft_std), fft);
  test::expect_twins(VEMO_TWINS(zwmad_post_fft), post);
  test::expect_twins(VEMO_TWINS(zwmad_post_fft_std), post);
  // Works in place, so the input buffer is also the result. The sizes are multiples of 8.
  test::expect_twins(VEMO_TWINS(zwmad_flip_coeff), [](auto kernel, Trial& trial) {
    const int size = 8 * trial.number(1, 20);
    kernel(trial.input<int32_t>(size), size);
  });
}

// Random samples around a boundary, with the window for them.
struct Surroundings {
  // `boundary` points to the middle of the buffer, so a kernel may reach `half` samples to either
  // side. `half` must stay the first member, as the other two are initialized from it.
  explicit Surroundings(Trial& trial)
      : half(4 << trial.number(0, 5)),
        boundary(trial.input<int32_t>(2 * half) + half),
        window(shared_transform().window(2 * half)) {}

  int half;
  int32_t* boundary;
  Rotations window;
};

TEST(Kernels, OfTheWindowsMatchTheirTwins) {
  test::expect_twins(VEMO_TWINS(zwmad_ola_mono), [](auto kernel, Trial& trial) {
    const auto [half, boundary, window] = Surroundings(trial);
    kernel(boundary, half, window);
  });
  test::expect_twins(VEMO_TWINS(zwmad_ola_stereo), [](auto kernel, Trial& trial) {
    const auto [half, boundary, window] = Surroundings(trial);
    // The second channel has samples of its own and shares the window.
    kernel(boundary, trial.input<int32_t>(2 * half) + half, half, window);
  });
  test::expect_twins(VEMO_TWINS(zwmad_ola_v3_dct_no_flip_loop), [](auto kernel, Trial& trial) {
    const auto [half, boundary, window] = Surroundings(trial);
    // The output is a separate buffer, also addressed from its middle.
    kernel(boundary - half, boundary, trial.output<int32_t>(2 * half) + half, half, window);
  });
  test::expect_twins(VEMO_TWINS(zwmad_ola_v3_dct_flip_loop), [](auto kernel, Trial& trial) {
    const auto [half, boundary, window] = Surroundings(trial);
    // Unlike the variant without a flip, this one writes over its own input around the boundary.
    kernel(boundary - half, boundary, boundary, half, window);
  });
  test::expect_twins(VEMO_TWINS(zwmad_app_win_loop), [](auto kernel, Trial& trial) {
    const auto [half, boundary, window] = Surroundings(trial);
    kernel(boundary, half, window.sin, window.cos);
  });
}

TEST(Kernels, OfTheOutputMatchTheirTwins) {
  const auto up_to = [](int most_channels) {
    return [=](auto kernel, Trial& trial) {
      const int channels = trial.number(1, most_channels);
      // A count of zero is included, for which a kernel must write nothing.
      const int count = trial.number(0, 40);
      const int32_t* planes[8];
      // All eight planes are filled whatever the number of channels. Their values have 17 bits,
      // one more than an output sample, so some lie outside its range.
      for (const int32_t*& plane : planes) plane = trial.input<int32_t>(count, 17);
      kernel(planes, count, channels, trial.output<int16_t>(count * channels));
    };
  };
  test::expect_twins(VEMO_TWINS(zwmad_recon_core_std), up_to(2));
  test::expect_twins(VEMO_TWINS(zwmad_recon_core_pro), up_to(8));
}

}  // namespace
}  // namespace vemo::wma
