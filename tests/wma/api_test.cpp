/*
 * Tests the public zwmad_ functions: which descriptors and arguments they accept, how a payload is
 * consumed, and which codes a failure gives. v2 and pro are descriptors that work, and with()
 * copies one and changes a single word, so a refusal can be put down to that word. Call makes one
 * decode and keeps its outputs for checking. The last two tests replace a part inside the decoder
 * with one that returns a chosen status, to follow that status out to the caller.
 */
#include "support/log_capture.h"
#include "support/resources.h"
#include "wma/decoder.h"
#include "wma/decoding.h"

namespace vemo::test {
namespace {

const zwmad_initdsc v2 = wma_descriptor(ZCMN_FORMAT_WMA_V2, 2, 16, 0x0F);
const zwmad_initdsc pro = wma_descriptor(ZCMN_FORMAT_WMA_PRO, 2, 24, 0xE0);

zwmad_initdsc with(zwmad_initdsc descriptor, uint32_t zwmad_initdsc::*word, uint32_t value) {
  descriptor.*word = value;
  return descriptor;
}

// One call of zwmad_decode.
struct Call {
  Call(zwmad_ctx* decoder, ByteVector payload) {
    const zcmn_bs_buf input = {payload.data(), static_cast<uint32_t>(payload.size())};
    result = zwmad_decode(decoder, &input, &pcm, &status);
  }

  // Must stay above pcm, whose initialiser takes its address: members are initialised in the order
  // of declaration. A copy of a Call would have a pcm that still points into the room of the
  // first.
  ByteVector room = ByteVector(ZWMAD_MAX_PCM);
  zcmn_pcm_buf pcm = {.data = {room.data()}};
  // Starts at 7 so that a test can tell adding to the count from overwriting it.
  zwmad_dec_stat status = {.frame_count = 7};
  int result;
};

TEST(Create, ChecksTheDescriptor) {
  using D = zwmad_initdsc;
  constexpr int32_t untouched = 99;
  constexpr int32_t unsupported = ZWMAD_UNSUPPORTED;
  // A descriptor refused for its values leaves the error as it was, here 99, while one that is
  // valid but not supported sets it. Both give a null decoder, so callers must test the pointer
  // and not the error alone.
  const std::pair<zwmad_initdsc, int32_t> cases[] = {
      {v2, 0},
      {with(v2, &D::block_align, 84545), 0},
      {with(v2, &D::block_align, 84546), untouched},
      {with(v2, &D::block_align, 0), untouched},
      {with(v2, &D::format_tag, 0x164), untouched},
      {with(v2, &D::format_tag, 0x15F), untouched},
      {with(v2, &D::sample_rate, 48001), untouched},
      {with(v2, &D::bits_per_sample, 24), untouched},
      {with(v2, &D::channels, 3), untouched},
      {with(v2, &D::out_channels, 1), untouched},
      {with(v2, &D::interleaved, 0), untouched},
      {with(v2, &D::platform, 1), untouched},
      {with(v2, &D::bytes_per_sec, 0), untouched},
      {with(v2, &D::bytes_per_sec, 1), 0},            // frames of 4096
      {with(v2, &D::bytes_per_sec, 262144), 0},       // 2^32 bits in 2048 seconds
      {with(v2, &D::sample_rate, 200), unsupported},  // noise would start in the first band
      {with(pro, &D::out_channels, 3), untouched},
      {with(pro, &D::out_bytes, 1), untouched},
      {with(pro, &D::out_bytes, 4), untouched},
      {with(pro, &D::channels, 9), untouched},
      {with(pro, &D::sample_rate, 96001), untouched},
      {with(pro, &D::enc_opts, 0x2E0), unsupported},
  };
  for (int number = 0; const auto& [descriptor, expected] : cases) {
    SCOPED_TRACE(number++);
    int32_t error = untouched;
    const WmaDecoder decoder(zwmad_create(&descriptor, &error));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(decoder != nullptr, expected == 0);
  }
  EXPECT_EQ(zwmad_create(nullptr, nullptr), nullptr);
}

TEST(Create, ReportsEachFailedAllocation) {
  const zwmad_initdsc lpc_mode = with(v2, &zwmad_initdsc::enc_opts, 0x06);
  const int allocations = fail_each_allocation([&] {
    int32_t error = 1;
    const WmaDecoder decoder(zwmad_create(&lpc_mode, &error));
    EXPECT_EQ(error, decoder ? ZWMAD_OK : ZWMAD_NO_MEMORY);
  });
  // Shows that allocations were really counted. If the calls of malloc did not pass through the
  // wrappers, the first round would end with its countdown untouched and return 0.
  EXPECT_GT(allocations, 10);
}

TEST(Decode, ChecksItsArguments) {
  const WmaDecoder decoder(zwmad_create(&v2, nullptr));
  EXPECT_EQ(Call(decoder.get(), {}).result, ZWMAD_OK);
  EXPECT_EQ(Call(decoder.get(), ByteVector(84545)).result, ZWMAD_OK);
  EXPECT_EQ(Call(decoder.get(), ByteVector(84546)).result, ZWMAD_BAD_ARGUMENT);
  EXPECT_EQ(zwmad_decode(decoder.get(), nullptr, nullptr, nullptr), ZWMAD_BAD_ARGUMENT);

  // Zero bytes stand for a handle that zwmad_create never made. Decoding and resetting must refuse
  // it as they refuse null, and zwmad_delete must not free it, for it lies on the stack.
  alignas(zwmad_ctx) uint8_t zeros[sizeof(zwmad_ctx)] = {};
  for (zwmad_ctx* handle : {static_cast<zwmad_ctx*>(nullptr), reinterpret_cast<zwmad_ctx*>(zeros)}) {
    EXPECT_EQ(Call(handle, {1}).result, ZWMAD_BAD_ARGUMENT);
    EXPECT_EQ(zwmad_reset(handle), ZWMAD_BAD_ARGUMENT);
    zwmad_delete(handle);
  }
}

TEST(Decode, WalksThroughAPayloadOfSeveralPackets) {
  zwmad_initdsc descriptor = wma_descriptor(ZCMN_FORMAT_WMA_V2, 1, 16, 0x01);
  descriptor.block_align = 2;
  const WmaDecoder decoder(zwmad_create(&descriptor, nullptr));
  // Each packet is a frame whose channel is not coded; the first only leads in.
  const Call first(decoder.get(), ByteVector(6));
  EXPECT_EQ(first.status.has_pcm, 1U);
  // The call stops at the first packet that gives samples: of three packets of 2 bytes, the first
  // leads in and the second delivers, so 4 bytes are consumed and the third is left to the caller.
  // One frame is 2048 samples of 2 bytes, and the count goes from 7 to 8.
  EXPECT_EQ(first.status.bytes_consumed, 4U);
  EXPECT_EQ(first.status.frame_count, 8U);
  EXPECT_EQ(std::tuple(first.pcm.samples[0], first.pcm.bytes[0]), std::tuple(2048U, 4096U));
  EXPECT_EQ(std::tuple(first.pcm.channels, first.pcm.bits, first.pcm.sample_rate, first.pcm.interleaved),
            std::tuple(1, 16, 44100, 1));
  // The lead-in is needed only once, as the decoder keeps its state between calls: a single packet
  // now gives samples.
  EXPECT_EQ(Call(decoder.get(), ByteVector(2)).status.has_pcm, 1U);
}

TEST(Decode, DropsPacketsThatCannotHoldTheirHeader) {
  for (const zwmad_initdsc& descriptor :
       {with(v2, &zwmad_initdsc::block_align, 3),
        with(with(v2, &zwmad_initdsc::block_align, 3000), &zwmad_initdsc::bytes_per_sec, UINT32_MAX)}) {
    const LogCapture log;
    const WmaDecoder decoder(zwmad_create(&descriptor, nullptr));
    const Call call(decoder.get(), ByteVector(6000, 0x11));
    EXPECT_EQ(call.result, ZWMAD_OK);
    // A dropped packet is no error to the caller. It ends the call after one block_align, 3 or
    // 3000 of the 6000 bytes, which is why the message is logged just once.
    EXPECT_EQ(std::tuple(call.status.has_pcm, call.status.bytes_consumed),
              std::tuple(0U, descriptor.block_align));
    EXPECT_EQ(log.text(), "We encountered a bit stream corruption!\n");
  }
}

TEST(Decode, StaysStoppedAfterAFailureUntilItIsReset) {
  struct Failing final : wma::SubframeDecoder {
    explicit Failing(wma::Status its_status) : status(its_status) {}
    void begin_subframe() override {}
    wma::Status decode_subframe(wma::BitInput&) override { return status; }
    wma::Status status;
  };
  const zwmad_initdsc descriptor = with(v2, &zwmad_initdsc::enc_opts, 0x01);
  const WmaDecoder decoder(zwmad_create(&descriptor, nullptr));
  for (const auto& [status, result] :
       {std::pair(wma::Status::out_of_range, 20), {wma::Status::not_allowed, 1}}) {
    decoder->dec_obj->subframes = make_owned<Failing>(status);
    EXPECT_EQ(Call(decoder.get(), {0}).result, result);
    // The second call must not repeat the first code. The reset is what lets the next round see
    // its own failure instead of ZWMAD_STOPPED.
    EXPECT_EQ(Call(decoder.get(), {0}).result, ZWMAD_STOPPED);
    EXPECT_EQ(zwmad_reset(decoder.get()), ZWMAD_OK);
  }
}

// Those of the layers reach the caller by their names only.
TEST(Decode, AFailedOutputGivesAPublicCode) {
  struct Failing final : wma::SampleStore {
    explicit Failing(wma::Status its_status) : status(its_status) {}
    void reset() override {}
    wma::Status begin_frame() override { return wma::Status::ok; }
    wma::Status place_subframe() override { return wma::Status::ok; }
    wma::Status end_subframe() override { return wma::Status::ok; }
    int ready() const override { return 1; }
    wma::Status read(int, wma::Interleaver&) override { return status; }
    wma::Status status;
  };
  const WmaDecoder decoder(zwmad_create(&v2, nullptr));
  // No reset comes between the rounds, so unlike a failed subframe, a failed output must not stop
  // the decoder: the later rounds would get ZWMAD_STOPPED. The store claims one ready frame so
  // that read() is reached.
  for (const auto& [status, result] : {std::pair(wma::Status::failed, ZWMAD_FAILED),
                                       {wma::Status::corrupt, ZWMAD_FAILED},
                                       {wma::Status::unsupported, ZWMAD_UNSUPPORTED}}) {
    decoder->dec_obj->audio.store = make_owned<Failing>(status);
    EXPECT_EQ(Call(decoder.get(), {0}).result, result);
  }
}

}  // namespace
}  // namespace vemo::test
