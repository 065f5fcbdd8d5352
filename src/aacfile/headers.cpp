#include "aacfile/headers.h"

#include <algorithm>
#include <array>

#include "aac/reader_interface.h"
#include "common/bit_reader.h"
#include "common/units.h"

namespace vemo::aacfile {
namespace {

// Of one block at each rate, in ticks, so that no frame costs a 32-bit machine a 64-bit division.
constexpr auto block_durations = [] {
  std::array<int64_t, aac::rate_count> durations{};
  for (int i = 0; i < aac::rate_count; ++i)
    durations[i] = aac::frame_length * ticks_per_second / aac::sample_rates[i];
  return durations;
}();

// False for a reserved index.
bool set_rate(zaacfd_frm_info& frame, uint32_t rate_index) {
  frame.sample_rate = static_cast<int32_t>(aac::sample_rate_of(rate_index));
  if (frame.sample_rate == 0) return false;
  frame.duration = block_durations[rate_index];
  return true;
}

// An ADTS header as the two big-endian words at its bytes 0 and 3.
struct AdtsWords {
  uint32_t first;
  uint32_t second;

  bool is_mpeg2() const { return first >> 19 & 1; }
  uint32_t layer() const { return first >> 17 & 3; }
  bool has_crc() const { return (first >> 16 & 1) == 0; }
  uint32_t profile() const { return first >> 14 & 3; }
  uint32_t rate_index() const { return first >> 10 & 15; }
  uint32_t channels() const { return first >> 6 & 7; }
  // All of the fixed header but private_bit, original_copy and home, which change nothing that a decoder
  // does.
  uint32_t stream_fields() const {
    constexpr uint32_t fixed_header = 0xFFFF'FFF0;  // its first 28 bits
    constexpr uint32_t private_bit = 1U << 9;
    constexpr uint32_t original_copy_and_home = 3U << 4;
    return first & fixed_header & ~private_bit & ~original_copy_and_home;
  }
  uint32_t length() const { return second >> 13 & 0x1FFF; }
  uint32_t fullness() const { return second >> 2 & 0x7FF; }
};

}  // namespace

std::optional<zaacfd_frm_info> zaacfd_parse_adts(Bytes bytes) {
  constexpr uint32_t crc_size = 2;
  constexpr uint32_t vbr_fullness = 0x7FF;
  if (bytes.size() < adts_header_size || !has_adts_sync(bytes)) return std::nullopt;
  const AdtsWords header = {load_be<uint32_t>(bytes.data()), load_be<uint32_t>(&bytes[3])};

  zaacfd_frm_info frame{};
  frame.header_size = adts_header_size + (header.has_crc() ? crc_size : 0);
  frame.profile = static_cast<int32_t>(header.profile());
  frame.channels = static_cast<int32_t>(header.channels());
  frame.length = header.length();
  frame.is_vbr = header.fullness() == vbr_fullness;
  frame.stream_fields = header.stream_fields();

  if (header.is_mpeg2() && (header.layer() != 0 || frame.profile == aac::ProgramConfig::ltp))
    return std::nullopt;
  if (frame.length < frame.header_size || !set_rate(frame, header.rate_index())) return std::nullopt;
  return frame;
}

std::optional<zaacfd_frm_info> parse_adif(Bytes bytes) {
  zaacfd_frm_info stream{};
  BitCursor bits(bytes);
  bits.skip(32);                   // adif_id
  if (bits.flag()) bits.skip(72);  // copyright_id
  bits.skip(2);                    // original_copy, home
  stream.is_vbr = bits.flag();
  stream.bit_rate = static_cast<int32_t>(bits.read(23));
  const uint32_t config_count = bits.read(4) + 1;
  for (uint32_t i = 0; i < config_count; ++i) {
    if (!stream.is_vbr) bits.skip(20);  // adif_buffer_fullness, one for each program
    const aac::ProgramConfig config = aac::read_program_config(bits);
    if (!set_rate(stream, config.rate_index)) return std::nullopt;
    stream.profile = config.profile;
    stream.channels = config.front_count;
  }
  stream.header_size = std::min<size_t>(bits.position() / 8, bytes.size());
  return stream;
}

}  // namespace vemo::aacfile
