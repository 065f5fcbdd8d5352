// The options of the extension layers, and the tile header.
#include "wma/pro/coefficients.h"
#include "wma/pro/model.h"
#include "wma/pro/tile_header.h"
#include "wma/pro/writer.h"

namespace vemo::test {
namespace {

using namespace wma::pro;
using wma::Status;

// The layout is worked out first, because the option parser takes the decoded channel count from
// it. In the last row two coded channels become six.
TEST(PlusOptions, FollowFromTheAdvancedOptions) {
  const struct {
    uint32_t adv_opts, adv_opts2;
    int coded, decoded, mode;
    bool chex, ring;
  } cases[] = {{0x0007, 1, 1, 1, 0, false, false}, {0xC042, 1, 1, 1, 1, false, false},
               {0xA007, 1, 1, 1, 0, false, false}, {0x2006, 1, 1, 2, 2, true, true},
               {0x4004, 0, 1, 1, 3, false, false}, {0x4002, 5, 2, 2, 3, false, true},
               {0x4004, 5, 2, 6, 3, true, true}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.adv_opts);
    const wma::ChannelLayout layout =
        zwmadp_adjust_ch_for_cx(expected.adv_opts, expected.adv_opts2, {expected.coded, 0});
    PlusOptions options;
    EXPECT_EQ(zwmadp_init_plus_params(expected.adv_opts, layout, options),
              expected.decoded > 2 ? Status::unsupported : Status::ok);
    // Checked even where the status is unsupported: the last row still expects its mode and both
    // flags to be filled in.
    EXPECT_EQ(std::tuple(layout.count, static_cast<int>(options.plus_mode), options.chex_enabled,
                         options.recon_proc_used),
              std::tuple(expected.decoded, expected.mode, expected.chex, expected.ring));
  }
}

TEST(TileHeader, RefusesToolsThatTheStreamLacksAndFieldsThatEndEarly) {
  // Only the first of the three frames carries extension data, made of exactly `width` bits. The
  // writer stores that size, so a short value makes the header run out of bits.
  const auto decode = [](uint32_t adv_opts, int value, int width) {
    return decode_pro(
        pro_stream(pro_descriptor(2, 16, adv_opts), {{{{.plus = BitBuilder().put(value, width)}}}, {}, {}}));
  };
  // The accepted header sets the reference: three frames written give two frames of output. Each
  // of the next three sets one two-bit field to a value that must be refused.
  EXPECT_EQ(decode(0x2000, 0b1'00'00'0, 6).frames(), 2 * 2048);
  EXPECT_NE(decode(0x2000, 0b1'10'00'0, 6).result, ZWMAD_OK);
  EXPECT_NE(decode(0x2001, 0b1'00'10'0, 6).result, ZWMAD_OK);
  EXPECT_NE(decode(0x2001, 0b1'00'01'0, 6).result, ZWMAD_OK);
  // The packet is dropped, and decoding starts anew with the next.
  const DecodedWma cut = decode(0x2001, 0b1'10'0, 4);
  // One frame of 2048 less than the intact stream gives.
  EXPECT_EQ(cut.frames(), 2048);
  EXPECT_NE(cut.log.find(wma::corruption_text), std::string::npos);
}

// Five values take two bits for 0 to 2 and three bits for 3 and 4, which makes 3 * 2 + 2 * 3 = 12
// bits. A choice among one value reads nothing, or the later reads would be shifted.
TEST(TileHeader, TruncatedBinaryGivesTheShortCodesToTheFirstValues) {
  const BitBuilder built = BitBuilder().put(0b00'01'10'110'111, 12);
  wma::BitInput bits(built.bytes(), 0, 12);
  EXPECT_EQ(zwmadp_freqex_get1_of_nvals(1, bits), 0);
  for (int value = 0; value < 5; ++value) EXPECT_EQ(zwmadp_freqex_get1_of_nvals(5, bits), value);
  EXPECT_EQ(bits.available(), 0);
}

TEST(StereoFactors, GiveTheMeanOfWhatTheTwoChannelsWouldBe) {
  const auto header = std::make_unique<SubframeHeader>();
  // Band 0 is transformed and band 1 is not, so the two calls below take different paths.
  header->groups.ch_grps[0].bands = 0b01;
  const auto expect_factors = [&](int band, double first, double second) {
    const StereoFactors factors = zwmadp_stereo_qstep_pair(*header, band);
    EXPECT_NEAR(wma::float_from_fast_float_pro(factors.first), first, 1e-4);
    EXPECT_NEAR(wma::float_from_fast_float_pro(factors.second), second, 1e-4);
  };
  for (const int db : {0, 7, -30}) {
    header->channels[1].quant_offset = db;
    // At 0 dB this gives 1 and 0; at 7 dB the step is 2.239, which gives 1.619 and 0.619. Below 0
    // dB the second factor is negative.
    expect_factors(0, (step_of(db) + 1) / 2, (step_of(db) - 1) / 2);
    expect_factors(1, 0.70718, 0.70718 * step_of(db));
  }
}

}  // namespace
}  // namespace vemo::test
