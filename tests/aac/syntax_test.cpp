// Hand-built blocks: what is refused, what is stepped over, and what the first block fixes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "aac/decoder/raw_block.h"
#include "aac/decoder/spectral_data.h"
#include "aac/library.h"
#include "support/aac_blocks.h"
#include "support/aac_streams.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using aac::ElementId;
using aac::WindowSequence;

constexpr int sbr_extension = 13;

ChannelSpec tone(int32_t level = 100) { return {.lines = {0, level, 0, -level}}; }

ChannelSpec with_pulse(int start_band, int offset, int count = 1) {
  return {.pulses = [=](BitBuilder& bits) {
    bits.put(count - 1, 2).put(start_band, 6);
    for (int i = 0; i < count; ++i) bits.put(offset, 5).put(1, 4);
  }};
}

// An SCE of long windows, up to its section data.
PutBits sections(int max_sfb, const PutBits& put) {
  // The fields are the tag, the global gain, the window fields, max_sfb and the prediction flag.
  // The callback must write the rest of the channel, including the three flags after the sections.
  return [=](BitBuilder& bits) { put(bits.put(0, 4).put(100, 8).put(0, 4).put(max_sfb, 6).flag(false)); };
}

// A coupling element with that many SCEs as its targets.
PutBits coupling_of(int targets) {
  return [=](BitBuilder& bits) {
    // The set flag makes the coupling independently switched. The first target takes the lines at
    // unity gain, without a list in the stream; each further one has a single common gain, with no
    // flag in front of it, so one difference per list is enough.
    bits.put(0, 4).flag(true).put(targets - 1, 3).put(0, 5 * targets).put(0, 4);
    put_channel(bits, {});
    for (int list = 1; list < targets; ++list) put_difference(bits, 0);
  };
}

ByteVector cut(ByteVector block, size_t size) {
  block.resize(size);
  return block;
}

TEST(Syntax, GivesTheResultOfEachKindOfBlock) {
  using Elements = std::vector<ProgramSpec::Element>;
  const Elements pair = {{ElementId::cpe, 0}};
  const Elements four_pairs = {
      {ElementId::cpe, 0}, {ElementId::cpe, 1}, {ElementId::cpe, 2}, {ElementId::cpe, 3}};
  // A length of 31 means that another five bits are to be added: 31 + 19 = 50 bands, one more than
  // the 49 allowed.
  const auto overlong_section = [](BitBuilder& bits) { bits.put(0, 4).put(31, 5).put(19, 5).put(0, 3); };
  // 31 + 31 + 3 = 65, which is 1 modulo 64 and so matches the max_sfb of 1 it is used with.
  const auto section_of_65 = [](BitBuilder& bits) {
    bits.put(0, 4).put(31, 5).put(31, 5).put(3, 5).put(0, 3);
  };
  const struct {
    const char* name;
    ByteVector block;
    int result;
  } cases[] = {
      {"no data", {}, ZAAC_TRUNCATED},
      {"cut in the side information", cut(BlockBuilder().sce(tone()).end(), 5), ZAAC_TRUNCATED},
      {"cut in the lines", cut(BlockBuilder().sce(tone()).end(), 12), ZAAC_TRUNCATED},
      {"only the end", BlockBuilder().end(), ZAAC_MALFORMED},
      {"seven channels", BlockBuilder().sce().sce().sce().sce().sce().sce().sce().end(), ZAAC_UNSUPPORTED},
      {"a pair after five", BlockBuilder().sce().cpe().cpe().cpe().end(), ZAAC_UNSUPPORTED},
      {"reserved M/S mask", BlockBuilder().cpe({}, {}, 3).end(), ZAAC_UNSUPPORTED},
      {"reserved codebook", BlockBuilder().sce({.book = 12}).end(), ZAAC_RESERVED_CODEBOOK},
      {"every long band", BlockBuilder().sce({.max_sfb = 49}).end(), ZAAC_OK},
      {"too many long bands", BlockBuilder().sce({.max_sfb = 50}).end(), ZAAC_MALFORMED},
      {"too many short bands",
       BlockBuilder().sce({.sequence = WindowSequence::eight_short, .max_sfb = 15}).end(), ZAAC_MALFORMED},
      {"a section beyond the bands",
       BlockBuilder().element(ElementId::sce, sections(49, overlong_section)).end(), ZAAC_MALFORMED},
      {"section lengths are modulo 64",
       BlockBuilder().element(ElementId::sce, sections(1, section_of_65)).end(), ZAAC_OK},
      {"pulses in the last band", BlockBuilder().sce(with_pulse(48, 31, 3)).end(), ZAAC_OK},
      {"a pulse beyond the lines", BlockBuilder().sce(with_pulse(48, 24, 4)).end(), ZAAC_MALFORMED},
      {"a pulse beyond the bands", BlockBuilder().sce(with_pulse(63, 0)).end(), ZAAC_MALFORMED},
      {"huge lines and gain",
       BlockBuilder().sce({.scale_factor = 255, .lines = {8192, -20000, 1 << 30}}).end(), ZAAC_OK},
      {"SBR first", BlockBuilder().fill(sbr_extension, 1).sce().end(), ZAAC_MALFORMED},
      {"SBR after an SCE", BlockBuilder().sce().fill(sbr_extension, 1).end(), ZAAC_OK},
      {"SBR after an LFE", BlockBuilder().lfe().fill(sbr_extension, 1).end(), ZAAC_MALFORMED},
      {"a program", BlockBuilder().pce({.front = pair, .comment_length = 3}).cpe().end(), ZAAC_OK},
      {"a Main program", BlockBuilder().pce({.profile = 0, .front = pair}).cpe().end(), ZAAC_MALFORMED},
      {"a program of another rate", BlockBuilder().pce({.sample_rate = 48000, .front = pair}).cpe().end(),
       ZAAC_MALFORMED},
      {"a program of seven", BlockBuilder().pce({.front = Elements(7)}).sce().end(), ZAAC_MALFORMED},
      {"a program of two couplings", BlockBuilder().pce({.front = pair, .coupling_count = 2}).cpe().end(),
       ZAAC_MALFORMED},
      {"an element outside the program", BlockBuilder().pce({.front = pair}).sce().end(), ZAAC_MALFORMED},
      {"a slot above 5", BlockBuilder().pce({.front = four_pairs}).cpe({}, {}, 0, 3).end(), ZAAC_MALFORMED},
      {"six gain lists", BlockBuilder().sce().element(ElementId::cce, coupling_of(6)).end(), ZAAC_OK},
      {"seven gain lists", BlockBuilder().sce().element(ElementId::cce, coupling_of(7)).end(),
       ZAAC_MALFORMED},
      {"two couplings",
       BlockBuilder()
           .element(ElementId::cce, coupling_of(1))
           .element(ElementId::cce, coupling_of(1))
           .sce()
           .end(),
       ZAAC_MALFORMED},
  };
  // Each case gets a fresh decoder, because the first accepted block fixes what later ones may
  // contain.
  for (const auto& [name, block, result] : cases) EXPECT_EQ(AacDecoder().decode(block), result) << name;
}

TEST(Syntax, StepsOverWhatItDoesNotUse) {
  // The extra byte shows that the decoder stops at the end of the block and not at the end of the
  // buffer. The check of the power keeps two silent results from passing as equal.
  const auto expect_same_signal = [](const ByteVector& block, const ByteVector& plain) {
    AacDecoder decoder;
    ByteVector padded = block;
    padded.push_back(0xFF);
    EXPECT_EQ(decoder.decode_all({padded}), AacDecoder().decode_all({plain}));
    EXPECT_EQ(decoder.status.bytes_consumed, block.size());
    EXPECT_GT(power_db(decoder.samples()), 10);
  };
  const ByteVector plain = BlockBuilder().sce(tone()).end();
  const auto data_stream = [](BitBuilder& bits) {
    // A count of 255 is followed by an escape that adds to it: 255 + 2 = 257 bytes. Each data byte
    // starts with 111, the id of the end element, so a parser that strayed into the data would
    // take the block as finished.
    bits.put(0, 4).flag(true).put(255, 8).put(2, 8).align();
    for (int i = 0; i < 257; ++i) bits.put(0xE0, 8);
  };
  // Every optional field, two bands, and then two bytes of plain fill.
  const auto dynamic_range = [](BitBuilder& bits) {
    // The count is 12 bytes, and the fields below fill exactly these 96 bits: 4 + 9 + 9 + 8 + 1 +
    // 4 + 20 + 9 + 16 + 16. Each 0x1FF is a flag with its eight bits. The second one ends in a set
    // bit that announces seven more channel flags, and the 0 at the end of 0xFE stops that chain.
    // The band increment of 1 means two bands, which is why the limits and the gains take 16 bits
    // each.
    bits.put(12, 4).put(11, 4).put(0x1FF, 9).put(0x1FF, 9).put(0xFE, 8).flag(true).put(1, 4).put(-1, 4 + 16);
    bits.put(0x1FF, 9).put(-1, 16).put(0x10A5, 16);
  };
  expect_same_signal(BlockBuilder().element(ElementId::dse, data_stream).sce(tone()).end(), plain);
  expect_same_signal(BlockBuilder().element(ElementId::fil, dynamic_range).sce(tone()).end(), plain);
  expect_same_signal(BlockBuilder().fill(1, 200).sce(tone()).fill(2, 14).end(), plain);
}

// Without the gain control of SSR, the signal of such a block would be wrong. Sizing still finds its end.
TEST(Syntax, RefusesABlockWithGainControlThatSizingStepsOver) {
  // Indexed by window sequence, with one entry for each window that has its own adjustments: the
  // number of bits of an adjustment's location. The level in front of it takes four bits.
  const std::vector<int> location_widths[] = {{5}, {4, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {4, 5}};
  for (int sequence = 0; sequence < 4; ++sequence) {
    ChannelSpec channel = tone();
    channel.sequence = static_cast<WindowSequence>(sequence);
    channel.gain_control = [&](BitBuilder& bits) {
      // Three bands follow, with one, two and three adjustments in each window. For a long window
      // the third band takes 3 + 3 x (4 + 5) = 30 bits.
      bits.put(3, 2);
      for (int adjustments = 1; adjustments <= 3; ++adjustments) {
        for (const int width : location_widths[sequence])
          bits.put(adjustments, 3).put(-1, adjustments * (4 + width));
      }
    };
    const ByteVector block = BlockBuilder().sce(channel).end();
    EXPECT_EQ(AacDecoder().decode(block), ZAAC_UNSUPPORTED) << sequence;

    ByteVector padded = block;
    padded.push_back(0xFF);
    BitCursor bits(padded);
    aac::ElementMap elements;
    const auto parsed = std::make_unique<aac::RawBlock>();
    EXPECT_EQ(aac::zaacd_vld({aac::Purpose::sizing, 44100}, bits, elements, *parsed), ZAAC_OK) << sequence;
    // The cursor may stop inside the last byte, so its position is rounded up to whole bytes.
    EXPECT_EQ((bits.position() + 7) / 8, block.size()) << sequence;
  }
}

// What each audio object type asks of the decoder, beside the configuration's other fields.
TEST(Configuration, RefusesAStreamThatNeedsAToolTheDecoderLacks) {
  // An AudioSpecificConfig: the object type (escaped above 30), 44,100 Hz, stereo, and the first two flags of
  // GASpecificConfig, then zeros.
  const auto config = [](int type, bool frames_of_960 = false, bool core_coder = false) {
    BitBuilder bits;
    if (type > 30) {
      // Type 39 is written as 31 and then 7. Type 31 itself cannot be written, as it is the
      // escape.
      bits.put(31, 5).put(type - 32, 6);
    } else {
      bits.put(type, 5);
    }
    return bits.put(4, 4).put(2, 4).flag(frames_of_960).flag(core_coder).put(0, 16).bytes();
  };
  // Explicit SBR (5) or Parametric Stereo (29) at 44,100 Hz, then the core's type and its flags.
  const auto extended = [](int extension, int core) {
    // Index 7 is the core's rate, 22,050 Hz, and index 4 the doubled rate after SBR.
    return BitBuilder().put(extension, 5).put(7, 4).put(2, 4).put(4, 4).put(core, 5).put(0, 16).bytes();
  };
  // The two bytes 0x12, 0x12 spell type 2, rate index 4, two channels and the flags 0, 1, 0; the
  // 14 bits of the delay are missing. One byte alone breaks off inside the rate index. Index 15
  // announces a rate of 24 bits, and with 23 the configuration fills exactly four bytes, so no
  // padding bit can stand in for the last one.
  const struct {
    const char* name;
    ByteVector bytes;
    int result;
  } cases[] = {
      {"LC", config(2), ZAAC_OK},
      {"LTP", config(4), ZAAC_OK},
      {"SSR, whose blocks with gain control are refused", config(3), ZAAC_OK},
      {"HE-AAC", extended(5, 2), ZAAC_OK},
      {"HE-AAC v2", extended(29, 2), ZAAC_OK},
      {"Main", config(1), ZAAC_UNSUPPORTED},
      {"Main under SBR", extended(5, 1), ZAAC_UNSUPPORTED},
      {"960-line frames", config(2, true), ZAAC_UNSUPPORTED},
      // Only the scalable types have a core coder: the flag and its delay change nothing for LC.
      {"LC that sets dependsOnCoreCoder", config(2, false, true), ZAAC_OK},
      {"LC that sets it and ends before the delay", {0x12, 0x12}, ZAAC_OK},
      {"scalable over a core coder", config(6, false, true), ZAAC_UNSUPPORTED},
      {"ER LC", config(17), ZAAC_UNSUPPORTED},
      {"ER BSAC without its tables", config(22), ZAAC_UNSUPPORTED},
      {"ER LD", config(23), ZAAC_UNSUPPORTED},
      {"ER ELD", config(39), ZAAC_UNSUPPORTED},
      {"CELP", config(8), ZAAC_UNSUPPORTED},
      {"USAC", config(42), ZAAC_UNSUPPORTED},
      {"one byte", {0x12}, ZAAC_MALFORMED},
      {"an explicit rate cut short", BitBuilder().put(2, 5).put(15, 4).put(44100, 23).bytes(),
       ZAAC_MALFORMED},
  };
  const zaacd_cfg plain = plain_config();
  for (const auto& [name, bytes, result] : cases) {
    EXPECT_EQ(zaacd_check_stream(&plain, bytes.data(), bytes.size()), result) << name;
  }
  const ByteVector lc = config(2);
  // A null configuration is accepted. The same bytes are then refused once the configuration asks
  // for BSAC.
  EXPECT_EQ(zaacd_check_stream(nullptr, lc.data(), lc.size()), ZAAC_OK);
  zaacd_cfg bsac = plain;
  bsac.bsac = 1;
  EXPECT_EQ(zaacd_check_stream(&bsac, lc.data(), lc.size()), ZAAC_UNSUPPORTED);
}

TEST(Syntax, Escapes) {
  // The value carries the sign, and a magnitude of 16 marks an escape. A successful read must use
  // up the whole sequence.
  const auto escaped = [](const BitBuilder& sequence, int32_t value) -> std::optional<int32_t> {
    BitCursor bits(sequence.bytes());
    if (!aac::zaacd_escape(bits, value)) return std::nullopt;
    EXPECT_EQ(bits.position(), sequence.size());
    return value;
  };
  EXPECT_EQ(escaped({}, 15), 15);
  // Three ones and a zero announce 3 + 4 = 7 bits, so the magnitude is 2^7 + 5 = 133.
  EXPECT_EQ(escaped(BitBuilder().put(0b1110, 4).put(5, 7), -16), -133);
  EXPECT_EQ(escaped(BitBuilder().put(-2, 26).put(9, 29), 16), (1 << 29) + 9);
  // 56 ones announce 60 bits. The leading 2^60 lies outside the 32 bits of the result, which
  // leaves 9. The sequence below has no zero to end its ones and is refused.
  EXPECT_EQ(escaped(BitBuilder().put(-2, 57).put(9, 60), 16), 9);
  EXPECT_EQ(escaped(BitBuilder().put(-1, 64), 16), std::nullopt);
}

TEST(Instance, TheFirstBlockFixesTheShapeEvenAcrossAReset) {
  const ByteVector surround = BlockBuilder().sce().cpe().end();
  const ByteVector with_sbr = BlockBuilder().sce().fill(sbr_extension, 1).end();
  // The second block differs from the first in its kind of element, in a tag alone, in the number
  // of elements, or in the SBR payload alone.
  const struct {
    ByteVector first;
    ByteVector other;
  } cases[] = {
      {BlockBuilder().cpe().end(), BlockBuilder().sce().end()},
      {BlockBuilder().sce().end(), BlockBuilder().sce({}, 1).end()},
      {surround, BlockBuilder().sce().end()},
      {with_sbr, BlockBuilder().sce().end()},
  };
  for (const auto& [first, other] : cases) {
    AacDecoder decoder;
    ASSERT_EQ(decoder.decode(first), ZAAC_OK);
    EXPECT_EQ(decoder.decode(other), ZAAC_MALFORMED);
    // A reset does not make room for another shape: the other block is still refused, and the
    // first one still decodes.
    zaacd_reset(decoder.get());
    EXPECT_EQ(decoder.decode(other), ZAAC_MALFORMED);
    EXPECT_EQ(decoder.decode(first), ZAAC_OK);
    EXPECT_EQ(decoder.status.frame_count, 2U);
  }
}

// Of two neighbouring elements of one kind, the one with the lower tag gives the earlier channels, from the
// first block on; elements of one tag keep their order. Each element keeps its own slot, so that its overlap
// carries over to its own next block.
TEST(Instance, TagsOrderTheChannelsOfElementsOfOneKindInEveryBlock) {
  // One of the block's two elements of one kind: which (the signal of the first changes from block to block),
  // and its tag.
  struct Element {
    bool is_first;
    int tag;
  };
  const auto singles = [](int block, Element earlier, Element later) {
    // The first element's level goes 100, 140, 180 while the other stays at 900. If the two
    // exchanged slots between blocks, the overlap would come from the wrong signal and the samples
    // would differ.
    const auto signal = [&](Element element) {
      return element.is_first ? tone(100 + 40 * block) : tone(900);
    };
    return BlockBuilder().sce(signal(earlier), earlier.tag).sce(signal(later), later.tag).end();
  };
  const auto surround = [](int block, Element earlier, Element later) {
    // In each pair one side changes from block to block and the other is constant, and the levels
    // differ between channels, so that an exchange of pairs or of sides shows.
    const auto left = [&](Element element) { return element.is_first ? tone(100 + 40 * block) : tone(900); };
    const auto right = [&](Element element) { return element.is_first ? tone(700) : tone(500 - 40 * block); };
    return BlockBuilder()
        .sce(tone(300))
        .cpe(left(earlier), right(earlier), 0, earlier.tag)
        .cpe(left(later), right(later), 0, later.tag)
        .lfe(tone(200))
        .end();
  };
  const auto config = [](uint32_t layout, uint32_t channel_mode) {
    zaacd_cfg wanted = plain_config();
    wanted.layout = layout;
    wanted.channel_mode = channel_mode;
    return wanted;
  };
  const struct {
    std::function<ByteVector(int, Element, Element)> block;
    zaacd_cfg config;
    size_t channels;
  } cases[] = {{singles, plain_config(), 2},
               {singles, config(ZAACD_PLANAR, ZAACD_KEEP_CHANNELS), 2},
               {surround, plain_config(), 6},
               {surround, config(ZAACD_PLANAR, ZAACD_KEEP_CHANNELS), 6},
               {surround, config(ZAACD_INTERLEAVED, ZAACD_STEREO), 2}};
  // A stream is compared with one that sends the same signals in the expected channel order, with
  // tags 0 and 1. Of two elements with the same tag, the one sent first must come first.
  const struct {
    std::array<Element, 2> stream;
    std::array<Element, 2> rising;  // what the stream's channels must be: the same elements, with rising tags
  } orders[] = {
      {.stream = {{{true, 1}, {false, 0}}}, .rising = {{{false, 0}, {true, 1}}}},  // falling tags
      {.stream = {{{true, 0}, {false, 0}}}, .rising = {{{true, 0}, {false, 1}}}},  // a tag that both share
  };
  for (const auto& test : cases) {
    const auto decoded = [&](const std::array<Element, 2>& elements) {
      AacDecoder decoder(test.config);
      Samples all;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoder.decode(test.block(i, elements[0], elements[1])), ZAAC_OK);
        // Planar output has a buffer for each channel and interleaved output a single one, so
        // unused entries are skipped.
        for (int entry = 0; entry < ZCMN_PCM_SLOTS; ++entry) {
          if (decoder.pcm.samples[entry] == 0) continue;
          const Samples samples = decoder.samples(entry);
          all.insert(all.end(), samples.begin(), samples.end());
        }
      }
      return all;
    };
    for (const auto& [stream, rising] : orders) {
      const Samples expected = decoded(rising);
      // Rules out that two empty or short results pass as equal.
      ASSERT_EQ(expected.size(), 3 * test.channels * 1024);
      EXPECT_TRUE(decoded(stream) == expected) << test.channels << " channels, tags " << stream[0].tag << ", "
                                               << stream[1].tag << ", layout " << test.config.layout;
    }
  }
}

// A program configuration gives the channels in the order of its lists, whatever the tags.
TEST(Instance, AProgramConfigurationOrdersTheChannelsByItsLists) {
  const auto decoded = [](int first_tag, int second_tag) {
    const ProgramSpec program = {.front = {{ElementId::sce, first_tag}, {ElementId::sce, second_tag}}};
    AacDecoder decoder;
    Samples all;
    for (int i = 0; i < 3; ++i) {
      BlockBuilder block;
      // The program comes in the first block alone and must hold for the two after it.
      if (i == 0) block.pce(program);
      EXPECT_EQ(decoder.decode(block.sce(tone(100 + 40 * i), first_tag).sce(tone(900), second_tag).end()),
                ZAAC_OK);
      const Samples samples = decoder.samples();
      all.insert(all.end(), samples.begin(), samples.end());
    }
    return all;
  };
  const Samples rising = decoded(0, 1);
  ASSERT_EQ(rising.size(), 3 * 2 * 1024U);
  // With tags 1 and 0 the order of sending still decides, since the program lists the elements in
  // that order. Without a program, the element with tag 0 would come first.
  EXPECT_TRUE(decoded(1, 0) == rising);
}

TEST(Instance, AResetForgetsTheSignal) {
  REQUIRE_VECTORS();
  for (const char* name : {"aac/ltp-stereo.aac", "aac/adif-stereo-as-adts.aac"}) {
    const AdtsStream stream = read_adts(vector_path(name));
    // Sixty blocks from the middle of the stream, which must have at least 260.
    const Blocks later(stream.blocks.begin() + 200, stream.blocks.begin() + 260);
    AacDecoder decoder(plain_config(stream.sample_rate));
    const Samples first = decoder.decode_all(later);
    // The second pass starts with the overlap left by the end of the first, so it must differ.
    // This shows that there is something for the reset to clear.
    EXPECT_FALSE(decoder.decode_all(later) == first);
    zaacd_reset(decoder.get());
    EXPECT_TRUE(decoder.decode_all(later) == first) << name;
  }
}

TEST(Instance, InfoDescribesABlockWithoutFixingTheSbrPresence) {
  const ByteVector block = BlockBuilder().cpe().fill(sbr_extension, 1).end();
  const zcmn_bs_buf input = input_of(block);
  zaacd_stream_info info = {};
  AacDecoder decoder(plain_config(44100));
  ASSERT_EQ(zaacd_info(decoder.get(), &input, &info), ZAAC_OK);
  // The rate is twice the configured 44,100 Hz because of the SBR payload.
  EXPECT_EQ(std::tuple(info.channels, info.sample_rate, info.has_sbr, info.has_ps),
            std::tuple(2U, 88200U, 1U, 0U));
  // Had the query fixed the presence of SBR, as decoding the block would, this block without it
  // would be refused.
  EXPECT_EQ(decoder.decode(BlockBuilder().cpe().end()), ZAAC_OK);
  // The block itself does not tell its rate, so a configuration with a rate of 0 leaves nothing to
  // report.
  EXPECT_EQ(zaacd_info(AacDecoder(plain_config(0)).get(), &input, &info), ZAAC_UNSUPPORTED);
}

TEST(Instance, CreateReportsEachFailureAndLeaksNothing) {
  const auto create = [](const zaacd_cfg& config) {
    int32_t error = 1;
    const Scoped<zaacd_ctx, zaacd_delete> decoder(zaacd_create(&config, &error));
    // A decoder must come back exactly when the code is ZAAC_OK; one without the other fails here.
    EXPECT_EQ(decoder != nullptr, error == ZAAC_OK);
    return error;
  };
  zaacd_cfg config = plain_config();
  // Cleared by hand to stand for a library that was never initialised.
  aac::zaac_inited = 0;
  EXPECT_EQ(create(config), ZAAC_BAD_STATE);
  zaac_init();
  // The calls below expect errors other than ZAAC_BAD_STATE, so the library must still count as
  // initialised after this.
  zaac_deinit();
  int failures = 0;
  const int allocations = fail_each_allocation([&] { failures += create(config) == ZAAC_NO_MEMORY; });
  // Each allocation that was made to fail must have led to ZAAC_NO_MEMORY, one for one.
  EXPECT_EQ(failures, allocations);
  config.platform = 1;
  EXPECT_EQ(create(config), ZAAC_UNSUPPORTED);
  // Deleting a null decoder must do no harm.
  zaacd_delete(nullptr);
}

}  // namespace
}  // namespace vemo::test
