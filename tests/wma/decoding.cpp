/*
 * Builds WMA streams from disk or from hand-written frames, runs them through the decoder and
 * gathers samples, format, result and log. A WmaStream pairs the descriptor that sets up a decoder
 * with its payloads in order. read_wma and v3_stream make one, recut moves the payload boundaries
 * without changing a byte, and decode_wma consumes it. expect_same_in_pieces combines these to
 * show that the boundaries do not affect the output.
 */
#include "wma/decoding.h"

#include <random>

#include "engine/pipelines/wma.h"
#include "support/log_capture.h"

namespace vemo::test {

WmaStream WmaStream::recut(const std::function<size_t()>& next_size) const {
  ByteVector bytes;
  for (const ByteVector& payload : payloads) bytes.insert(bytes.end(), payload.begin(), payload.end());
  WmaStream cut = {descriptor, {}};
  // The step is the size of the piece just added, so next_size must not return 0, or the loop
  // would never end. The last piece is clipped to the bytes that remain.
  for (auto next = bytes.begin(); next != bytes.end(); next += std::ssize(cut.payloads.back())) {
    cut.payloads.emplace_back(next, next + std::min<ptrdiff_t>(next_size(), bytes.end() - next));
  }
  return cut;
}

WmaStream read_wma(const std::string& path) {
  const DiskFile file(path);
  zwmfd_file_info info = {};
  const Scoped<zwmfd_ctx, zwmfd_delete> demuxer(zwmfd_create(file.table(), nullptr, &info, nullptr));
  int index = 0;
  while (index < info.stream_count && info.kind[index] != ZCMN_STREAM_AUDIO) ++index;
  zwmfds_ctx* reader = zwmfds_open(demuxer.get(), index, nullptr);
  zwmfds_aud_info audio = {};
  WmaStream stream;
  EXPECT_EQ(zwmfds_get_info_aud(reader, &audio), ZWMF_OK) << path;
  EXPECT_EQ(engine::convert_initdsc(demuxer.get(), index, audio, stream.descriptor), 0) << path;
  stream.descriptor.out_channels = stream.descriptor.out_bytes = 0;

  ByteVector buffer(ZWMAD_MAX_PAYLOAD);
  uint32_t length = 0;
  // Any status but ZWMF_OK ends the loop, so a file that breaks off still gives the payloads
  // before that point.
  while (zwmfds_get_frm(reader, buffer.data(), buffer.size(), &length, nullptr, nullptr, nullptr) ==
         ZWMF_OK) {
    stream.payloads.emplace_back(buffer.begin(), buffer.begin() + length);
  }
  return stream;
}

zwmad_initdsc wma_descriptor(uint32_t format_tag, uint32_t channels, uint32_t bits, uint32_t enc_opts) {
  // Indexed by the channel count, which may be 8 at most. Each mask has one bit for each channel,
  // as 0x37 has five.
  constexpr uint32_t masks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  return {.interleaved = 1,
          .channels = channels,
          .sample_rate = 44100,
          .bytes_per_sec = 16000,
          .block_align = 16384,
          .bits_per_sample = bits,
          .full_rate = 1,
          .enc_opts = enc_opts,
          .channel_mask = masks[channels],
          .format_tag = format_tag};
}

WmaStream v3_stream(const zwmad_initdsc& descriptor, const std::vector<BitBuilder>& frames) {
  const bool is_pro = descriptor.format_tag == ZCMN_FORMAT_WMA_PRO && !(descriptor.enc_opts & 1);
  WmaStream stream = {descriptor, {}};
  for (const BitBuilder& frame : frames) {
    BitBuilder packet;
    // The packet number keeps 4 bits, so packet 16 counts as 0 again. Then come a 1 that marks an
    // entry point, a 0, and a zero field wide enough for the packet's size in bits: 64 bytes are
    // 512 bits, which need 10.
    packet.put(std::ssize(stream.payloads), 4)
        .put(0b10, 2)
        .put(0, std::bit_width(8 * descriptor.block_align));
    // With a width of 0 nothing is written, so only Pro gets the 1 bit.
    packet.append(frame).put(1, is_pro).flag(false);
    EXPECT_LE(packet.bytes().size(), descriptor.block_align);
    stream.payloads.emplace_back(packet.bytes()).resize(descriptor.block_align);
  }
  return stream;
}

ByteVector as_wav(const WmaStream& stream) {
  const zwmad_initdsc& format = stream.descriptor;
  ByteBuilder packets;
  for (const ByteVector& payload : stream.payloads) packets.append(payload);
  ByteBuilder file;
  // 56 is 4 for WAVE, 8 + 36 for the format chunk and 8 for the data header. The 36 are 16 basic
  // bytes, a 2-byte size and the 18 bytes it counts.
  file.text("RIFF").u32le(56 + packets.size()).text("WAVEfmt ").u32le(36);
  file.u16le(format.format_tag).u16le(format.channels).u32le(format.sample_rate).u32le(format.bytes_per_sec);
  file.u16le(format.block_align).u16le(format.bits_per_sample).u16le(18);
  file.u16le(format.bits_per_sample).u32le(format.channel_mask).u32le(0).u32le(format.adv_opts2);
  file.u16le(format.enc_opts).u16le(format.adv_opts);
  return file.text("data").u32le(packets.size()).append(packets);
}

DecodedWma decode_wma(zwmad_ctx* decoder, std::span<const ByteVector> payloads) {
  const LogCapture log;
  DecodedWma decoded;
  ByteVector room(ZWMAD_MAX_PCM_V3);
  for (ByteVector payload : payloads) {
    zcmn_bs_buf input = {payload.data(), static_cast<uint32_t>(payload.size())};
    // After a failure the result stays set, so the later payloads are not decoded either.
    while (input.count > 0 && decoded.result == ZWMAD_OK) {
      zcmn_pcm_buf pcm = {.data = {room.data()}};
      zwmad_dec_stat status = {};
      decoded.result = zwmad_decode(decoder, &input, &pcm, &status);
      if (!status.has_pcm) break;
      decoded.channels = pcm.channels;
      decoded.bits = pcm.bits;
      decoded.sample_rate = pcm.sample_rate;
      append_pcm(decoded.samples, Bytes(room).first(pcm.bytes[0]), pcm.bits);
      input.data += status.bytes_consumed;
      input.count -= status.bytes_consumed;
    }
  }
  decoded.log = log.text();
  return decoded;
}

DecodedWma decode_wma(const WmaStream& stream) {
  int32_t error = 0;
  const WmaDecoder decoder(zwmad_create(&stream.descriptor, &error));
  EXPECT_TRUE(decoder) << std::hex << error;
  return decode_wma(decoder.get(), stream.payloads);
}

void expect_same_in_pieces(const WmaStream& stream) {
  const DecodedWma whole = decode_wma(stream);
  // Without this, two empty outputs would pass as equal.
  ASSERT_FALSE(whole.samples.empty());
  std::mt19937 random(1);
  // A limit of 1 gives single bytes, since random() % 1 is 0. The other limit lets one piece span
  // packet boundaries.
  for (const uint32_t largest : {1U, 3 * stream.descriptor.block_align}) {
    const DecodedWma pieces = decode_wma(stream.recut([&] { return 1 + random() % largest; }));
    EXPECT_EQ(pieces.result, ZWMAD_OK);
    EXPECT_EQ(pieces.log, "");
    EXPECT_TRUE(pieces.samples == whole.samples) << "pieces of up to " << largest << " bytes";
  }
}

}  // namespace vemo::test
