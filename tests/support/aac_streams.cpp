/*
 * Moves AAC between containers and bare raw data blocks, and runs such blocks through the decoder
 * under test. Blocks come from an ADTS file, which may be one that ffmpeg made, and can be wrapped
 * in ADTS again. The decoder object lends its own memory to each decode call, so the PCM of one
 * block has to be read before the next is decoded.
 */
#include "support/aac_streams.h"

#include "aac/bands.h"
#include "common/id3_header.h"
#include "support/aac_blocks.h"

namespace vemo::test {

constexpr size_t adts_header_size = 7;

AdtsStream read_adts(const std::string& path) {
  const ByteVector file = read_file(path);
  AdtsStream stream;
  for (Bytes rest = file; rest.size() > adts_header_size;) {
    if (id3::is_header(rest)) {
      rest = rest.subspan(id3::tag_length(rest));
      continue;
    }
    // Bytes 3 to 6 hold the 13-bit frame length with 13 more bits below it, hence the shift. The
    // length counts the header: a block of 100 bytes reads as 107. A length under 7 ends the loop,
    // so each pass moves forward.
    const size_t length = load_be<uint32_t>(&rest[3]) >> 13 & 0x1FFF;
    if (rest[0] != 0xFF || length < adts_header_size || length > rest.size()) break;
    stream.sample_rate = aac::sample_rate_of(rest[2] >> 2 & 15);
    stream.blocks.emplace_back(rest.begin() + adts_header_size, rest.begin() + length);
    rest = rest.subspan(length);
  }
  return stream;
}

ByteVector as_adts(const Blocks& blocks, uint32_t sample_rate, int channel_configuration) {
  ByteBuilder file;
  for (const ByteVector& block : blocks) {
    BitBuilder header;
    header.put(0xFFF1, 16)
        .put(1, 2)
        .put(aac::zaacd_rate_to_sfi(sample_rate), 4)
        .put(channel_configuration, 4);
    // These 30 bits bring the header to 56, which is the 7 bytes of adts_header_size. A fullness
    // of 0x7FF marks a variable rate.
    header.put(0, 4).put(adts_header_size + block.size(), 13).put(0x7FF, 11).put(0, 2);
    file.append(header.bytes()).append(block);
  }
  return file;
}

ByteVector adif_header(uint32_t sample_rate, int64_t bit_rate) {
  BitBuilder header;
  // The set flag means variable rate, for which ADIF has no buffer fullness field. The last four
  // bits hold the number of program configs less one, so 0 announces the one that follows.
  header.put(big_endian(bytes_of("ADIF")), 32).put(0, 3).flag(true).put(bit_rate, 23).put(0, 4);
  put_program_config(header, {.sample_rate = sample_rate, .front = {{aac::ElementId::sce, 0}}});
  return header.bytes();
}

std::string encoded_aac(const std::string& options) {
  const std::string source =
      made("pulsing.wav",
           "sox -R -n -r 44100 -c 2 -b 16 \"$OUT\" synth 5 pinknoise pinknoise synth 5 sine mix 440 "
           "sine mix 440 tremolo 4 90 remix 1 1v0.7,2v0.3 gain -n -3");
  return made("pulsing.aac", "ffmpeg -i " + source + " -c:a aac -aac_pns 0 " + options + " \"$OUT\"");
}

AacDecoder::AacDecoder(const zaacd_cfg& config) {
  zaac_init();
  handle_.reset(zaacd_create(&config, nullptr));
}

int AacDecoder::decode(Bytes block) {
  pcm = {};
  // The descriptor was just cleared, so each entry gets its own stretch of memory_ again.
  for (int entry = 0; entry < ZCMN_PCM_SLOTS; ++entry)
    pcm.data[entry] = &memory_[entry * ZAACD_MAX_PCM_BYTES];
  const zcmn_bs_buf input = input_of(block);
  return zaacd_decode(get(), &input, &pcm, &status);
}

Samples AacDecoder::samples(int entry) const {
  Samples samples;
  append_pcm(samples, Bytes(static_cast<const uint8_t*>(pcm.data[entry]), pcm.bytes[entry]), pcm.bits);
  return samples;
}

Samples AacDecoder::decode_all(const Blocks& blocks) {
  Samples all;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (const int result = decode(blocks[i])) {
      ADD_FAILURE() << "block " << i << " gives " << result;
      break;
    }
    append_pcm(all, Bytes(static_cast<const uint8_t*>(pcm.data[0]), pcm.bytes[0]), pcm.bits);
  }
  return all;
}

}  // namespace vemo::test
