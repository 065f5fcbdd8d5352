// The syntax of the Pro core that no real file reaches.
#include <cmath>
#include <numbers>
#include <random>

#include "support/kernel_harness.h"
#include "wma/decoder.h"
#include "wma/pro/model.h"
#include "wma/pro/scaling.h"
#include "wma/pro/spectrum_kernels.h"
#include "wma/pro/writer.h"

namespace vemo::test {
namespace {

using namespace wma::pro;
using enum GroupTransform;

// Dense and large at the bottom, sparse at the top, with magnitudes and runs for the escapes.
Levels random_levels(std::mt19937& random, int count) {
  Levels levels(count);
  for (int k = 0; k < count; ++k) {
    // The limit falls with the position: 700 for the first eight lines, then 60, then 5, and 2 for
    // the rest, where about one line in 64 may reach 90.
    const int largest = k < 8 ? 700 : k < 24 ? 60 : k < count / 8 ? 5 : random() % 64 == 0 ? 90 : 2;
    // A remainder by 1 is never other than 0, so the lowest quarter is not thinned out. In the
    // next quarter about one line in 8 is kept, and in the upper half one in 200.
    const bool is_zero = random() % (k < count / 4 ? 1 : k < count / 2 ? 8 : 200) != 0;
    // The cast comes before the subtraction, because random() is unsigned and would wrap instead
    // of turning negative. The result lies between -largest and largest.
    levels[k] = is_zero ? 0 : static_cast<int>(random() % (2 * largest + 1)) - largest;
  }
  // Ends in 0 or 1, so some vectors close with a run of zeros and others with a level.
  levels.back() = static_cast<int>(random() % 2);
  return levels;
}

std::vector<ProFrame> random_frames(const zwmad_initdsc& descriptor,
                                    const std::vector<zwmadp_ch_grp>& groups) {
  // The seed is the channel count, so each descriptor gets the same frames on every run.
  std::mt19937 random(descriptor.channels);
  // Only the two frames in the middle are filled below. The first and the last keep their
  // defaults.
  std::vector<ProFrame> frames(4);
  // Either list adds up to 2048 samples.
  const std::vector<int> cuts[] = {{1024, 128, 128, 256, 512}, {2048}};
  for (int f = 0; f < 2; ++f) {
    frames[f + 1].subframes.clear();
    for (const int size : cuts[f]) {
      const int quant_idx = descriptor.bits_per_sample == 16 ? 45 + static_cast<int>(random() % 16) : 100;
      ProSubframe subframe = {.size = size, .groups = groups, .quant_idx = quant_idx};
      for (uint32_t c = 0; c < descriptor.channels; ++c) {
        subframe.channels.push_back(
            {random_levels(random, size), static_cast<int>(random() % 3), {0, -3, 2, -9}});
        if (size < 512) subframe.channels.back().vec_count = random() % (size / 4 + 1);
      }
      frames[f + 1].subframes.push_back(subframe);
    }
  }
  return frames;
}

// One subframe between silence.
DecodedWma decode_alone(const zwmad_initdsc& descriptor, const ProSubframe& subframe) {
  const ProFrame silence = {{{.size = subframe.size}}};
  return decode_wma(pro_stream(descriptor, {silence, {{subframe}}, silence}));
}

TEST(ProCore, WrittenStreamsAgreeWithFfmpeg) {
  // The members are a bit mask of channels. In the last case 0b010010 takes channels 1 and 4,
  // 0b100101 takes 0, 2 and 5, and 8 takes channel 3, so each of the six is in exactly one group.
  const struct {
    uint32_t channels;
    uint32_t bits;
    std::vector<zwmadp_ch_grp> groups;
  } cases[] = {
      {1, 16, {}},
      {2, 24, {{.members = 3, .transform = sum_difference, .bands = 0x5A5A5A5}}},
      {3, 16, {{.members = 7, .transform = default_matrix}}},
      {4, 16, {{.members = 15, .transform = default_matrix, .bands = 0x3333333}}},
      {5, 24, {{.members = 31, .transform = default_matrix}}},
      {6, 16, {{.members = 63, .transform = default_matrix}}},
      {6, 16, {{.members = 0b010010, .transform = sum_difference}, {.members = 0b100101}, {.members = 8}}},
  };
  for (const auto& [channels, bits, groups] : cases) {
    SCOPED_TRACE(channels);
    zwmad_initdsc descriptor = pro_descriptor(channels, bits);
    if (channels == 6) descriptor.channel_mask = 0x137;  // ffmpeg does not cut off a low-frequency channel
    const WmaStream stream = pro_stream(descriptor, random_frames(descriptor, groups));
    const DecodedWma decoded = decode_wma(stream);
    const Samples reference = ffmpeg_pcm(saved("pro.wav", as_wav(stream)), decoded.bits);
    // One frame fewer than was written, as output is finished only where two frames overlap.
    ASSERT_EQ(decoded.frames(), 3 * 2048);
    ASSERT_GE(reference.size(), decoded.samples.size());
    // Two silent outputs would agree perfectly, so the reference must have some power.
    EXPECT_GT(power_db(reference), 30);
    // One unit at 16 bits and 256 at 24 bits, which is the same fraction of full scale.
    EXPECT_LE(difference(decoded.samples, reference).peak, 1 << (bits - 16));
  }
}

TEST(ProCore, TheAdaptiveVariantGivesTheSameSamplesButNeedsItsCodes) {
  zwmad_initdsc descriptor = pro_descriptor(5);
  const std::vector<ProFrame> frames = random_frames(descriptor, {});
  const DecodedWma fixed = decode_wma(pro_stream(descriptor, frames));
  // The same frames are written again under the changed option, so any difference in the samples
  // comes from the coding alone.
  descriptor.enc_opts |= pro_adaptive_option;
  const WmaStream stream = pro_stream(descriptor, frames);
  EXPECT_TRUE(decode_pro(stream).samples == fixed.samples);
  EXPECT_TRUE(decode_pro(stream.recut([] { return 1; })).samples == fixed.samples);

  int32_t error = 0;
  // The very descriptor that decode_pro() has just handled is refused here, and the error must say
  // that it is unsupported and not merely invalid.
  EXPECT_EQ(zwmad_create(&descriptor, &error), nullptr);
  EXPECT_EQ(error, ZWMAD_UNSUPPORTED);
}

TEST(ProCore, EscapesHoldLevelsOfAnyWidth) {
  for (const int level : {355, 356, 65635, 70000, 17000000}) {
    Levels levels(1500);
    levels[1] = level;
    levels[1499] = -level;
    // The step shrinks as the level grows, so that their product stays about the same: level 355
    // gets 170 - 51 = 119, and 17000000 gets 170 - 144 = 26.
    const int db = 170 - static_cast<int>(20 * std::log10(level));
    expect_lines(decode_alone(pro_descriptor(1, 24), {.channels = {{levels}}, .quant_idx = db}),
                 {{0, 1, level * step_of(db)}, {0, 1499, -level * step_of(db)}}, 3);
  }
}

TEST(ProCore, RotationsAreRoundedAndTheSecondPassComesFirst) {
  const zwmadp_ch_grp rotation = {
      .members = 3, .transform = rotations, .angles = {11}, .is_positive = {true, false}};
  // The angle 11 counts in units of pi / 64, and the factors are rounded to 1 / 256. The cosine
  // becomes 220 / 256 and the sine 132 / 256, so levels 300 and 200 are expected as 154.69 and
  // -326.56.
  const double cosine = std::round(256 * std::cos(std::numbers::pi * 11 / 64)) / 256;
  const double sine = std::round(256 * std::sin(std::numbers::pi * 11 / 64)) / 256;
  const auto expect_pair = [](const DecodedWma& decoded, double left, double right) {
    expect_lines(decoded, {{0, 2, left * step_of(90)}, {1, 2, right * step_of(90)}});
  };
  ProSubframe subframe = {.channels = {{{0, 0, 300}}, {{0, 0, 200}}}, .groups = {rotation}};
  expect_pair(decode_alone(pro_descriptor(2), subframe), 300 * cosine - 200 * sine,
              -300 * sine - 200 * cosine);
  // The group with pass 1 turns 300 and 200 into the difference 100 and the sum 500, and the
  // rotation then works on those. In the opposite order the expected values would be others.
  subframe.groups = {{.members = 3, .pass = 1, .transform = sum_difference}, rotation};
  expect_pair(decode_alone(pro_descriptor(2), subframe), 100 * cosine - 500 * sine,
              -100 * sine - 500 * cosine);
}

TEST(ProCore, EightChannelsHaveACoarseMatrixAndTheLfeACutOff) {
  Levels levels(22);
  // Two neighbouring lines, of which the low-frequency channel keeps just the lower.
  levels[20] = levels[21] = 100;
  const DecodedWma decoded =
      decode_alone(pro_descriptor(8),
                   {.channels = {{}, {levels}}, .groups = {{.members = 0xFF, .transform = default_matrix}}});
  std::vector<Line> lines;
  // One channel is sent and spreads to all eight. Its share falls in eighths from 4 to 1 and,
  // without a zero, goes on from -1 to -4.
  for (int c = 0; const int eighths : {4, 3, 2, 1, -1, -2, -3, -4}) {
    lines.push_back({c, 20, 100 * step_of(90) * eighths / 8});
    if (c != 3) lines.push_back({c, 21, lines.back().value});
    ++c;
  }
  expect_lines(decoded, lines);
}

TEST(ProCore, HalfRateKeepsTheLowerHalfAtItsLevel) {
  zwmad_initdsc descriptor = pro_descriptor(2);
  descriptor.sample_rate = 96000;
  descriptor.full_rate = 0;
  Levels levels(3000);
  levels[5] = levels[2047] = levels[2048] = levels[2999] = 200;
  const DecodedWma decoded = decode_alone(descriptor, {.size = 4096, .channels = {{}, {levels}}});
  EXPECT_EQ(decoded.sample_rate, 48000);
  expect_lines(decoded, {{1, 5, 100 * step_of(90)}, {1, 2047, 100 * step_of(90)}});
}

TEST(ProCore, SurvivesTheExtremesOfScaling) {
  // Channels that are coded but hold nothing but zeros must give no lines.
  expect_lines(decode_alone(pro_descriptor(2), {.channels = {{{0}}, {{0}}}}), {});
  const DecodedWma too_wide =
      decode_alone(pro_descriptor(1), {.channels = {{{1}, 0, {0, -60, -120, -180, -240}}}, .quant_idx = 220});
  EXPECT_NE(too_wide.result, ZWMAD_OK);

  // The values lie on both sides of -32 and 257, with 0 as an ordinary case between them.
  for (const int db : {-33, -32, 0, 257, 258}) {
    const wma::fast_float step = zwmadp_qst_calc_quant_step_pro(db, 3);
    // The result is a mantissa with frac_bits fraction bits, and is smaller by the 3 bits that
    // were asked for, which ldexp puts back. The ratio to the exact step makes one tolerance fit
    // tiny and huge steps alike.
    EXPECT_NEAR(std::ldexp(step.mantissa, 3 - step.frac_bits) / step_of(db), 1, 3e-6) << db;
  }
}

TEST(ProLevels, ARunMayReachTheEndButNotPassIt) {
  using wma::Status;
  // A single band of 16 lines, so the end of the band is also the end of the levels array.
  const wma::BandLayout bands = {1, {0, 16}};
  const auto read = [&](const BitBuilder& built, const AdaptiveCodes* adaptive = nullptr) {
    std::array<int32_t, 16> levels{};
    LevelProgress progress;
    wma::BitInput bits(built.bytes(), 0, built.size());
    return zwmadp_get_nxt_run_dec_vec_tbl_idx({&bands, 16, 0, 0, adaptive}, progress, levels.data(), bits);
  };
  // Builds an escape whose run is sent less 4 in four bits: 15, 16 and 17 become 11, 12 and 13.
  const auto escape = [](int prefix, int run) {
    BitBuilder bits;
    level_codes(run_level).by_index[1].code.put(bits.flag(false), 0);
    return bits.put(1, 9).put(prefix, 3).put(run - 4, 4).flag(true);
  };
  EXPECT_EQ(read(escape(0b110, 15)), Status::ok);
  // After a run of 15 the level still has the last of the 16 places. A run of 16 ends exactly at
  // the end and is accepted, while 17 would pass it.
  EXPECT_EQ(read(escape(0b110, 16)), Status::ok);
  EXPECT_EQ(read(escape(0b110, 17)), Status::not_allowed);
  // The run is short here, so the refusal can only come from the prefix.
  EXPECT_EQ(read(escape(0b111, 4)), Status::corrupt);
}

TEST(ProKernels, MatchTheirTwins) {
  expect_twins(VEMO_TWINS(zwmad_find_max), [](auto kernel, Trial& trial) {
    const int count = 8 * trial.number(0, 20);
    trial.record(kernel(trial.input<int32_t>(count, trial.number(2, 32)), count));
  });
  const auto shift = [](auto kernel, Trial& trial) {
    // Most shifts lie around the width of a 32-bit value, where the edge cases are. About one in
    // four goes far beyond it, up to 300 either way.
    const int amount = trial.number(0, 3) == 0 ? trial.number(-300, 300) : trial.number(-34, 34);
    kernel(amount, 24, trial.input<int32_t>(24));
  };
  expect_twins(VEMO_TWINS(zwmadp_pr_scale_coefs), shift);
  expect_twins(VEMO_TWINS(zwmadp_ps_scale_coefs), shift);
  expect_twins(VEMO_TWINS(multiply), [](auto kernel, Trial& trial) {
    int32_t* values = trial.input<int32_t>(20);
    // Drawn as a buffer of one entry, so the factor varies as freely as the values do.
    const int32_t factor = *trial.input<int32_t>(1);
    kernel(values, 20, factor, trial.number(0, 32));
  });
  expect_twins(VEMO_TWINS(apply_matrix), [](auto kernel, Trial& trial) {
    wma::Planes planes;
    // All planes get a buffer, although a trial uses only the first n of them. The kernel's range,
    // given by 4 and 72, stays inside the 80 entries.
    for (int32_t*& plane : planes) plane = trial.input<int32_t>(80);
    const int n = trial.number(2, 8);
    kernel(planes.data(), n, trial.input<int32_t>(n * n), 4, 72);
  });
}

}  // namespace
}  // namespace vemo::test
