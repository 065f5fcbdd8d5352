// Making Ogg files by hand, and reading and decoding them through the public interface.
#pragma once

#include <string>
#include <vector>

#include "common/handle.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "support/pcm.h"
#include "vemo/ogg.h"
#include "vemo/vorbis.h"

namespace vemo::test {

// Times are in units of 100 ns.
inline constexpr int64_t second = 10'000'000;

// The bytes repeat every 251, which divides neither 255 nor 256, so data shifted by a lacing
// segment does not compare equal.
inline ByteVector pattern(size_t size, uint8_t first = 0) {
  ByteVector bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(first + i % 251);
  return bytes;
}

// Bits of the page header's flag byte, which may be combined.
enum PageFlags { continued = 1, first_page = 2, last_page = 4 };

// With `open_end`, the last packet is a multiple of 255 bytes and goes on in the next page.
inline ByteBuilder page(uint32_t serial, int64_t granule, const std::vector<ByteVector>& packets,
                        int flags = 0, uint32_t sequence = 0, bool open_end = false) {
  ByteBuilder lacing;
  ByteBuilder body;
  for (const ByteVector& packet : packets) {
    // A packet ends with a lacing value below 255: 600 bytes give 255, 255, 90, and 510 give 255,
    // 255, 0. The final 0 is needed, as without it the packet would run on.
    lacing.fill(packet.size() / 255, 255).u8(packet.size() % 255);
    body.append(packet);
  }
  // Removes that final 0, so the packet stays open. For any other size this would drop real bytes
  // from the count.
  if (open_end) lacing.pop_back();
  ByteBuilder bytes;
  // The checksum field at offset 22 must be 0 while the sum is taken, and is filled in afterwards.
  bytes.text("OggS").u8(0).u8(flags).u64le(granule).u32le(serial).u32le(sequence).u32le(0);
  // The count is a single byte, so the packets of a page may need at most 255 lacing values.
  bytes.u8(lacing.size()).append(lacing).append(body);
  // Ogg's CRC starts at 0, takes the highest bit first and has no final inversion, unlike the
  // common zlib one.
  uint32_t checksum = 0;
  for (const uint32_t byte : bytes) {
    checksum ^= byte << 24;
    for (int bit = 0; bit < 8; ++bit) checksum = checksum << 1 ^ (checksum >> 31 ? 0x04C11DB7 : 0);
  }
  store_le(&bytes[22], checksum);
  return bytes;
}

// Least significant bit first.
class VorbisBits : public ByteVector {
 public:
  // Bits of the value above the width are ignored, so callers can pass a whole random number.
  // Putting 5 in 3 bits and then 1 in 2 bits gives the byte 8 + 5 = 13.
  VorbisBits& put(uint64_t value, int width) {
    for (int i = 0; i < width; ++i, ++bit_count_) {
      if (bit_count_ % 8 == 0) push_back(0);
      back() |= static_cast<uint8_t>((value >> i & 1) << bit_count_ % 8);
    }
    return *this;
  }
  // Codewords, as a text of their bits in reading order.
  VorbisBits& code(std::string_view bits) {
    // A space has width 0 and only separates codewords for the reader.
    for (const char bit : bits) put(bit == '1', bit == ' ' ? 0 : 1);
    return *this;
  }
  VorbisBits& header(int type) {
    put(type, 8);
    for (const char letter : std::string_view("vorbis")) put(letter, 8);
    return *this;
  }
  // A book up to its lookup type; a length of 0 marks an unused entry.
  VorbisBits& book(int dimensions, const std::vector<int>& lengths) {
    // After the sync pattern come the sizes and two flags: lengths are not ordered, and each entry
    // has a bit that says whether it is used. The caller must go on with lookup(), or with four 0
    // bits for no lookup.
    put(0x564342, 24).put(dimensions, 16).put(lengths.size(), 24).put(0, 1).put(1, 1);
    for (const int length : lengths) put(length > 0, 1).put(length - 1, length > 0 ? 5 : 0);
    return *this;
  }
  // Values are (minimum + delta * multiplicand) * 2^exponent.
  VorbisBits& lookup(int type, int minimum, int delta, int exponent, int value_bits,
                     const std::vector<int>& multiplicands, bool is_sequence = false) {
    put(type, 4);
    for (const int value : {minimum, delta}) {
      // The format's own 32-bit float: a 21-bit magnitude, an exponent with a bias of 788, and the
      // sign on top.
      put(std::abs(value), 21).put(788 + exponent, 10).put(value < 0, 1);
    }
    put(value_bits - 1, 4).put(is_sequence, 1);
    for (const int multiplicand : multiplicands) put(multiplicand, value_bits);
    return *this;
  }

 private:
  size_t bit_count_ = 0;
};

// Block sizes are given as powers of two, so the defaults mean 256 and 2048.
inline ByteVector identification_header(int channels, uint32_t rate, int short_bits = 8, int long_bits = 11) {
  VorbisBits bits;
  bits.header(1).put(0, 32).put(channels, 8).put(rate, 32).put(0, 32).put(64000, 32).put(0, 32);
  return bits.put(short_bits, 4).put(long_bits, 4).put(1, 1);
}

// The 64 zero bits are an empty vendor string and a count of no comments.
inline ByteVector comment_header() { return VorbisBits().header(3).put(0, 64).put(1, 1); }

struct Packet {
  int result = 0;
  ByteVector bytes;
  int64_t start = -1;
  int64_t end = -1;
};

// A demuxer with one stream open.
struct OggFile {
  explicit OggFile(Bytes bytes, int64_t duration_hint = 0) : file(bytes) {
    // Runs after all members have their initial values, so what is written to `info` and `error`
    // stays.
    demuxer.reset(zoggd_create(file.table(), &duration_hint, &info, &error));
    // Opens the first audio stream; the remainder turns an index of 16 into stream 0.
    open(static_cast<int>(std::ranges::find(info.stream_kind, ZCMN_STREAM_AUDIO) - info.stream_kind) % 16);
  }
  explicit OggFile(const std::string& path) : OggFile(read_file(path)) {}

  void open(int index) {
    // Closes the old stream before the next one is opened.
    stream.reset();
    stream.reset(zoggds_open(demuxer.get(), index, nullptr));
  }

  zoggds_aud_info audio(int index) const {
    zoggds_aud_info described = {};
    EXPECT_EQ(zoggd_get_info_aud(demuxer.get(), index, &described), ZOGGD_OK);
    return described;
  }

  ByteVector format() const {
    uint32_t size = 0;
    // The first call has no buffer and only asks for the size.
    zoggds_get_format(stream.get(), nullptr, &size);
    ByteVector bytes(size);
    zoggds_get_format(stream.get(), bytes.data(), &size);
    return bytes;
  }

  Packet read(uint32_t room = 1 << 17) {
    if (buffer.size() != room) buffer = ByteVector(room);
    Packet packet;
    uint32_t length = 0;
    packet.result = zoggds_get_frm(stream.get(), buffer.data(), room, &length, &packet.start, &packet.end);
    packet.bytes.assign(buffer.begin(), buffer.begin() + length);
    return packet;
  }

  // With the one whose result is not 0.
  std::vector<Packet> read_all() {
    // The last packet is kept because the end can be reported together with data. decode_all()
    // passes it to the decoder like the others.
    std::vector<Packet> packets = {read()};
    while (packets.back().result == ZOGGD_OK) packets.push_back(read());
    return packets;
  }

  // The time reached.
  int64_t seek(int64_t target, int mode = ZOGGD_SEEK_TIME) {
    int64_t reached = -1;
    EXPECT_EQ(zoggds_seek(stream.get(), &target, &reached, mode), ZOGGD_OK) << target;
    return reached;
  }

  // Members are destroyed from the bottom up: the stream closes first, then the demuxer, and the
  // file it reads from goes last.
  MemoryFile file;
  zoggd_file_info info = {};
  int32_t error = 0;
  Scoped<zoggd_ctx, zoggd_delete> demuxer;
  Scoped<zoggds_ctx, zoggds_close> stream;
  ByteVector buffer;
};

struct VorbisDecoder {
  explicit VorbisDecoder(const zvorbisd_cfg& config = {1, 0, 0, 0})
      : handle(zvorbisd_create(&config, &error)) {}

  // Appends what each slot receives to its `output`.
  int decode(ByteVector packet) {
    const zcmn_bs_buf input = {packet.data(), static_cast<uint32_t>(packet.size()), 0, ZCMN_MT_VORBIS};
    pcm = {};
    // Gives each slot its own part of `room`, so planar and interleaved output never share bytes.
    for (int slot = 0; slot < 3; ++slot) pcm.data[slot] = &room[slot * slot_size];
    const int result = zvorbisd_decode(handle.get(), &input, &pcm, &status);
    for (int slot = 0; slot < 3 && status.has_pcm; ++slot) {
      // The sample count includes all channels in the slot, so the size needs no channel factor.
      EXPECT_EQ(pcm.bytes[slot], pcm.samples[slot] * pcm.bits / 8);
      append_pcm(output[slot], Bytes(room).subspan(slot * slot_size, pcm.bytes[slot]), pcm.bits);
    }
    return result;
  }

  // Returns the number of packets that were refused.
  int decode_all(OggFile& file) {
    // The format data holds the stream's headers and has to come before the audio packets.
    EXPECT_EQ(decode(file.format()), ZVORBISD_OK);
    int refused = 0;
    for (Packet& packet : file.read_all()) refused += decode(std::move(packet.bytes)) != ZVORBISD_OK;
    return refused;
  }

  // Room for two channels of 3-byte samples, the largest case: interleaved stereo at 24 bits.
  static constexpr size_t slot_size = 2 * 3 * ZVORBISD_MAX_SAMPLES;
  // Must be declared before `handle`, whose creation writes to it; in the other order the 0 would
  // overwrite the reported error.
  int32_t error = 0;
  Scoped<zvorbisd_ctx, zvorbisd_delete> handle;
  ByteVector room = ByteVector(3 * slot_size);
  zcmn_pcm_buf pcm = {};
  zcmn_dec_stat status = {};
  Samples output[3];
};

// The -R option writes raw samples without a WAV header.
inline Samples oggdec_pcm(const std::string& path) {
  return read_pcm(made("reference.raw", "oggdec -Q -R -o $OUT " + path));
}

// Two sources with different seeds are merged to stereo, so a swap or mix-up of the channels shows
// in the comparison.
inline std::string pink_noise(int seconds) {
  const std::string source = "-f lavfi -i anoisesrc=c=pink:r=44100:d=" + std::to_string(seconds) + ":seed=";
  return made("noise.wav", "ffmpeg " + source + "1 " + source + "2 -filter_complex amerge -bitexact $OUT");
}

// The fixed serial number keeps the file the same from run to run, where oggenc would otherwise
// pick a random one.
inline std::string encoded_noise(int seconds, const std::string& quality = "4") {
  return made("noise.ogg", "oggenc -Q -s 1 -q" + quality + " -o $OUT " + pink_noise(seconds));
}

}  // namespace vemo::test
