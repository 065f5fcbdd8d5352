// The steps of the tile ring and of channel extension, each on its own.
#include <cmath>
#include <numbers>
#include <random>

#include "support/kernel_harness.h"
#include "wma/channel_ext/band_kernels.h"
#include "wma/channel_ext/channel_ext.h"
#include "wma/channel_ext/param_codes.h"
#include "wma/channel_ext/tile_store.h"
#include "wma/channel_ext/tile_transform.h"
#include "wma/decoding.h"
#include "wma/frequency_ext/bins.h"

namespace vemo::wma::channel_ext {
namespace {

using Numbers = std::vector<int>;
using test::Samples;

BandCut cut_of(const Numbers& sizes) {
  BandCut cut = {static_cast<int>(sizes.size())};
  std::ranges::copy(sizes, cut.sizes.begin());
  return cut;
}

Numbers sizes_of(const BandCut& cut) { return {cut.bands().begin(), cut.bands().end()}; }

TEST(WmaBandCut, SplitsJoinsAndScales) {
  // More bands come from halving the widest, the first of them on a tie: 16 becomes 8 and 8, then
  // two of the 8s become 4 and 4, which makes six. Fewer bands come from joining narrow ones, as 4
  // + 5 = 9. The total stays the same.
  for (const auto& [from, to] :
       std::initializer_list<std::pair<Numbers, Numbers>>{{{4, 8, 16}, {4, 8, 8, 8}},
                                                          {{4, 8, 16}, {4, 4, 4, 4, 4, 8}},
                                                          {{4, 4, 8, 16}, {8, 8, 16}},
                                                          {{4, 5, 6, 16}, {9, 6, 16}},
                                                          {{2, 3, 4, 6, 8, 16}, {6, 9, 8, 16}}}) {
    BandCut cut = cut_of(from);
    change_band_count(cut, static_cast<int>(to.size()));
    EXPECT_EQ(sizes_of(cut), to);
  }
  BandCut cut = cut_of({4, 8, 16});
  change_total(cut, 56);
  EXPECT_EQ(sizes_of(cut), (Numbers{8, 16, 32}));
}

TEST(WmaBandCut, EveryConfigurationFillsEveryTile) {
  // The low three bits are the configuration, bit 3 is the choice that counts only from 16 bands
  // up, and bit 4 is the mode.
  for (int code = 0; code < 32; ++code) {
    const auto mode = code < 16 ? wma::pro::PlusMode::tiled_v2 : wma::pro::PlusMode::tiled_v3;
    const int count = band_count_of(mode, code % 8);
    for (int size = 16; size <= 4096; size *= 2) {
      // The last field picks the last band, so choice_start is where that band begins, and adding
      // its size must reach the end of the tile.
      const BandCut cut =
          zwmadp_chex_init_tile_config(mode, {code % 8, count >= 16 && (code & 8), count - 1}, size);
      ASSERT_EQ(cut.count, count);
      EXPECT_EQ(cut.choice_start + cut.sizes[count - 1], size);
    }
  }
}

TEST(WmaExtensionBins, QuantiseAndMeasure) {
  using namespace frequency_ext;
  // 100 lies just past the range and falls in the last of eight bins. The middle of bin 3 is 3.5 *
  // 12.5 = 43.75, near 44.
  EXPECT_EQ(zwmadp_freq_ex_quant(100, 8, 0, 99), 7);
  EXPECT_EQ(zwmadp_freq_ex_inv_quant_cter(3, 8, 0, 99), 44);
  const MvBins bins = zwmadp_freq_ex_set_mv_bins(16);
  EXPECT_EQ((Numbers{bins.rest, bins.rest_bits, bins.rest_spare}), (Numbers{14, 4, 2}));
}

TEST(WmaTiling, CountsFollowTheOptions) {
  // The code sits in the options from bit 3 up. Each limit from 2 to 32 comes with every power of
  // two from 2 up to itself as the base, so code 4 has a base of 4 and a limit of 8.
  const Numbers limits = {2, 4, 4, 8, 8, 8, 16, 16, 16, 16, 32, 32, 32, 32, 32, 64};
  const Numbers bases = {2, 2, 4, 2, 4, 8, 2, 4, 8, 16, 2, 4, 8, 16, 32, 2};
  for (uint32_t code = 0; code < 16; ++code) {
    EXPECT_EQ(zwmadp_recon_proc_get_max_tiles(code << 3), limits[code]);
    EXPECT_EQ(base_tile_count(code << 3), bases[code]);
  }
}

TEST(WmaTiling, SpeakersArePaired) {
  const auto groups_of = [](ChannelLayout layout) {
    const SpeakerGroups groups = zwmadp_chex_ch_grp_masks(layout);
    return Numbers(groups.masks().begin(), groups.masks().end());
  };
  EXPECT_EQ(groups_of({8, 0x63F}), (Numbers{0x3, 0x4, 0x8, 0x30, 0xC0}));
  // The masks count the channels present, not speaker bits. Bits 1, 2, 8 and 11 become channels 0
  // to 3; the front centre and the back centre pair up as 0x6, and the others stay alone.
  EXPECT_EQ(groups_of({4, 0x906}), (Numbers{0x1, 0x6, 0x8}));
}

TEST(WmaTiling, ChannelsThatAreCutDifferentlyTakeTurns) {
  zwmad_audio_obj audio;
  audio.stream.channels = 2;
  audio.stream.frame_size = 2048;
  audio.ch_info[0].sfrm_cfg.sizes = {1024, 1024};
  audio.ch_info[1].sfrm_cfg.sizes = {512, 512, 1024};
  // The channel that has got least far comes next. At 0 the cuts differ, so each channel has its
  // own entries; at 1024 start and size agree, and one entry with mask 3 serves both.
  const TileConfig config = zwmadp_conv_sfrm_config_to_tile_config(audio);
  Numbers found;
  for (const auto& [start, size, mask] : config.subframes())
    found.insert(found.end(), {start, size, static_cast<int>(mask)});
  EXPECT_EQ(found, (Numbers{0, 1024, 1, 0, 512, 2, 512, 512, 2, 1024, 1024, 3}));
}

TEST(WmaTileRing, NeighboursSurviveTheWrapOfSlotsAndOfSequenceNumbers) {
  zwmadp_recon_proc ring;
  ASSERT_TRUE(ring.tiles.allocate(5));
  ring.next_seq = 0x0FFFFFFE;
  // The tiles take slots 4, 0 and 1, so the middle one's predecessor lies across the end of the
  // ring. The numbers start two below the end of 28 bits and have come round to 1 after three
  // tiles.
  for (zwmadp_chex_tile& tile : tiles_of(ring, {4, 3})) {
    tile.seq = ring.next_seq++;
    tile.size = tile.prev_size = tile.output_end = 256;
    tile.set(TileStatus::add);
    tile.set(TileStatus::code);
    tile.set(TileStatus::next_known);
  }
  zwmadp_chex_shift_pts(ring, 1000);
  zwmadp_chex_tile& middle = ring.tiles[0];
  EXPECT_EQ(ring.next_seq, 1);
  EXPECT_EQ(zwmadp_chex_prv_tile(ring, middle), &ring.tiles[4]);
  EXPECT_EQ(zwmadp_chex_prv_tile(ring, ring.tiles[4]), nullptr);

  ParamBlock block;
  middle.recon_anchor.set(&block);
  EXPECT_FALSE(zwmadp_chex_tile_rdy_for_recon(ring, middle, true, false));
  // A block of its own doesn't make the middle tile ready. New parameters in the tile after it do,
  // unless the last argument is true.
  ring.tiles[1].has_new_params = true;
  EXPECT_TRUE(zwmadp_chex_tile_rdy_for_recon(ring, middle, true, false));
  EXPECT_FALSE(zwmadp_chex_tile_rdy_for_recon(ring, middle, true, true));
  ring.recon_end = 1;
  EXPECT_EQ(zwmadp_recon_proc_dec_adj({}, ring), 1000 + 128);
  zwmadp_chex_release_done_tiles(ring, ring.tiles[1], false);
  EXPECT_EQ(block.references, 0);
}

TEST(WmaTileTransform, BothTransformsTogetherReturnTheSamples) {
  Transform transform;
  ASSERT_TRUE(transform.allocate(64));
  Samples signal(512);
  std::mt19937 random(3);
  for (int32_t& sample : signal) sample = static_cast<int>(random() % 2000000) - 1000000;
  const int sizes[] = {64, 64, 16, 32, 64, 64};
  // These two carry the overlap from one tile to the next, so they live outside the loop. They
  // hold half of the largest tile.
  Samples dct(32);
  Samples dst(32);
  for (int t = 1, start = 64; t < 5; start += sizes[t++]) {
    const TileSizes tile = {sizes[t - 1], sizes[t], sizes[t + 1]};
    Samples block(&signal[start - tile.size / 2], &signal[start + 3 * tile.size / 2]);
    // The output lags by half a tile: it runs from the middle of the previous tile to the middle
    // of this one. For the 16 samples at 128 that is 32 + 8 = 40 samples from 96 on.
    Samples output((tile.previous + tile.size) / 2);
    zwmadp_cx_mclt_tile(transform, block.data(), tile);
    ASSERT_EQ(
        zwmadp_chex_imclt_tile(transform, block.data(), tile, 0, {dct.data(), dst.data()}, output.data()),
        Status::ok);
    // The first tile overlaps with empty buffers, so its output isn't the signal yet.
    if (t == 1) continue;
    EXPECT_LE(test::difference(output, std::span(signal).subspan(start - tile.previous / 2)).peak, 8) << t;
  }
}

TEST(WmaBandGains, MatchTheirFormulas) {
  GlobalParams globals;
  globals.matrix_scale = 3 * param_one;
  globals.matrix_scale_inverse_square = 2 * param_one / 9;
  struct Case {
    Normalisation normalisation;
    double ratio, correlation, angle;
    bool is_sum;
    double scale;
  };
  using enum Normalisation;
  // For a downmix the scale is 2 / sqrt(p * d), where p = r + 1/r + 2c and d = r + 1/r + 2c
  // cos(angle), with a minus before the cosine term for a difference. With r = 2, c = 0.5 and
  // angle 1 these are 3.5 and 2.5 + cos(1). In the fourth case d is 0, and the scale stops at 1.5.
  for (const Case& c :
       std::initializer_list<Case>{{of_downmix, 1, 0, 0, true, 1},
                                   {of_downmix, 2, 0.5, 1, true, 2 / std::sqrt(3.5 * (2.5 + std::cos(1)))},
                                   {of_downmix, 2, 0.5, 4, false, 2 / std::sqrt(3.5 * (2.5 - std::cos(4)))},
                                   {of_downmix, 1, 1, std::numbers::pi, true, 1.5},
                                   {of_downmix, 0.5, 0.75, 0, false, -2 / std::sqrt(4.0)},
                                   {of_pair, 4, 0.25, 0, true, std::sqrt(2 / (4.75 * 4.25))},
                                   {of_pair, 100, 1, 0, true, 4 * std::sqrt(2) / 101.01},
                                   {none, 2, 0.5, 0, true, 1}}) {
    const auto fixed = [](double x) { return static_cast<int32_t>(x * param_one); };
    const BandGains gains = zwmadp_comp_lr_params_4m_pw_mtx(
        globals, c.normalisation, {fixed(c.ratio), fixed(c.correlation), fixed(c.angle), c.is_sum});
    const double unlike = std::sqrt(1 - c.correlation * c.correlation);
    // The reverb gain is relative to the direct one, so both channels end up with equal amounts of
    // opposite sign. With r = 2 and c = 0.5 the shares are 2.5 and 1, the reverb gains 0.346 and
    // -0.866, and share times reverb is 0.866 in size for both.
    for (int channel = 0; const double share : {c.ratio + c.correlation, 1 / c.ratio + c.correlation}) {
      EXPECT_NEAR(gains[channel].direct, fixed(c.scale * share), fixed(0.001)) << c.scale;
      EXPECT_NEAR(gains[channel].reverb, fixed((channel ? -unlike : unlike) / share), fixed(0.001))
          << c.scale;
      ++channel;
    }
  }

  // In the gain form, direct signal and reverberation together have the coded gains.
  const BandGains gains =
      zwmadp_comp_lr_params_4m_pw_mtx_lmrm(globals, of_downmix, {3 * param_one / 2, 3 * param_one / 4, 0});
  for (int channel = 0; const double expected : {1.5, 0.75}) {
    EXPECT_NEAR(gains[channel].direct * std::hypot(param_one, gains[channel].reverb) / 0x1p44, expected,
                0.001);
    ++channel;
  }
}

TEST(WmaBandGains, APhaseIsInterpolatedTheShortWayRound) {
  const BandParams from = {.angle = 3 * param_one};
  const BandParams to = {.angle = -3 * param_one};
  // The short way from 3 to -3 leads over pi and is only 0.28 long. The plain mean would be 0, the
  // opposite phase.
  EXPECT_NEAR(interpolate(from, to, param_one >> 1, true).angle, std::numbers::pi * param_one, 2);
  EXPECT_EQ(interpolate(from, to, param_one >> 1, false).angle, 0);
}

TEST(WmaBandGains, ScalesStayWithinTheirLimits) {
  // An index of -100 is held at -17, which gives 10^(-85/33) = 0.002656 times param_one.
  EXPECT_NEAR(power_ratio_of(0, -100), 11140, 2);
  EXPECT_NEAR(power_ratio_of(1, 27), 2102131456, 2e5);
  EXPECT_NEAR(power_ratio_of(3, 40), 10 * param_one, 1);
  const zwmadp_uniform_quant quant = zwmadp_init_uniform_quant(5 * param_one, 50, 99);
  EXPECT_NEAR(gain_of(quant, -10), param_one / 10.0, 2);
  EXPECT_EQ(gain_of(quant, -60000), least_gain);
  EXPECT_EQ(gain_of(quant, 60000), most_gain);
}

TEST(WmaReverb, EchoesAnImpulseAfterItsDelayAndKeepsItsEnergy) {
  // At 40 kHz these bins have three sections, two and one.
  for (const auto& [bin, first_echo] : {std::pair{0, 0.7 * 0.6 * 0.5}, {20, 0.7 * 0.6}, {63, 0.7}}) {
    zwmadp_chex_reverb reverb;
    ASSERT_TRUE(reverb.allocate(cut_of({16, 16, 32}), 64, 40000));
    double energy = 0;
    // Each tile is read before it is written, so the impulse of tile 0 first returns in tile 1. By
    // then it has the gains of all sections of its bin, 0.7 * 0.6 * 0.5 = 0.21 for bin 0. The
    // later echoes bring the energy up to 1.
    for (int tile = 0; tile < 100; ++tile) {
      Samples spectrum(64);
      reverb.read(1, 3, spectrum.data(), 64);
      const double echo = spectrum[bin] / 0x1p20;
      energy += echo * echo;
      EXPECT_TRUE(tile != 1 || std::abs(echo - first_echo) < 1e-4) << echo;
      std::ranges::fill(spectrum, tile == 0 ? 1 << 20 : 0);
      reverb.write(1, spectrum.data(), 64);
    }
    EXPECT_NEAR(energy, 1, 0.001);
  }
}

TEST(WmaReverb, ASmallTileIsSpreadOverTheHistory) {
  zwmadp_chex_reverb reverb;
  ASSERT_TRUE(reverb.allocate(cut_of({12, 20, 32}), 64, 40000));
  Samples small(16);
  small[1] = 1000;
  reverb.write(0, small.data(), 16);
  reverb.write(1, small.data(), 16);
  Samples large(64);
  // One bin of the small tile covers four of the history, so bin 1 peaks at bin 4, with straight
  // lines down to its neighbours. The peak is doubled, by the root of 64 / 16.
  reverb.read(0, 0, large.data(), 64);
  EXPECT_EQ(Samples(large.begin(), large.begin() + 9),
            (Samples{0, 500, 1000, 1500, 2000, 1500, 1000, 500, 0}));
  reverb.read(1, 0, small.data(), 16);
  // On the way back four bins are added and the sum doubled: 2 * (0 + 500 + 1000 + 1500) = 6000,
  // and 2 * (2000 + 1500 + 1000 + 500) = 10000.
  EXPECT_EQ(Samples(small.begin(), small.begin() + 3), (Samples{6000, 10000, 0}));
}

TEST(WmaBandKernels, MatchTheirTwins) {
  using test::expect_twins;
  using test::Trial;
  const auto with_gain = [](auto kernel, Trial& trial) {
    const int count = trial.number(0, 70);
    const int32_t gain = *trial.input<int32_t>(1);
    const int32_t* in = trial.input<int32_t>(count + 1) + 1;
    kernel(count, gain, in, trial.input<int32_t>(count));
  };
  expect_twins(VEMO_TWINS(chex_recon_mono_ddo_scale), with_gain);
  expect_twins(VEMO_TWINS(chex_recon_mono_ddo_mla), with_gain);
  expect_twins(VEMO_TWINS(zwmadp_cx_rf_loop), [](auto kernel, Trial& trial) {
    const int count = trial.number(0, 70);
    const int32_t* in = trial.input<int32_t>(2 * count + 1);
    kernel(count, in[0], in + 1, in + 1 + count, trial.input<int32_t>(count));
  });
  expect_twins(VEMO_TWINS(zwmadp_chex_cbsc), [](auto kernel, Trial& trial) {
    const int count = trial.number(0, 70);
    trial.record(kernel(trial.input<int32_t>(count), count));
  });
}

}  // namespace
}  // namespace vemo::wma::channel_ext
