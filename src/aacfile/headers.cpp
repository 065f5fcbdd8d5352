#include "aacfile/headers.h"

#include <algorithm>

#include "aac/reader_interface.h"
#include "common/bit_reader.h"
#include "common/units.h"

namespace vemo::aacfile {
namespace {

// False for a reserved index.
bool set_rate(zaacfd_frm_info& frame, uint32_t rate_index) {
  frame.sample_rate = static_cast<int32_t>(aac::sample_rate_of(rate_index));
  if (frame.sample_rate == 0) return false;
  frame.duration = aac::frame_length * ticks_per_second / frame.sample_rate;
  return true;
}

}  // namespace

std::optional<zaacfd_frm_info> zaacfd_parse_adts(Bytes bytes) {
  constexpr uint32_t crc_size = 2;
  constexpr uint32_t vbr_fullness = 0x7FF;
  if (bytes.size() < adts_header_size || !has_adts_sync(bytes)) return std::nullopt;

  zaacfd_frm_info frame{};
  BitCursor bits(bytes);
  bits.skip(12);  // syncword
  const bool is_mpeg2 = bits.flag();
  const uint32_t layer = bits.read(2);
  frame.header_size = adts_header_size + (bits.flag() ? 0 : crc_size);
  frame.profile = static_cast<int32_t>(bits.read(2));
  const uint32_t rate_index = bits.read(4);
  bits.skip(1);  // private_bit
  frame.channels = static_cast<int32_t>(bits.read(3));
  bits.skip(4);  // originality and copyright
  frame.length = bits.read(13);
  frame.is_vbr = bits.read(11) == vbr_fullness;

  if (is_mpeg2 && (layer != 0 || frame.profile == aac::ProgramConfig::ltp)) return std::nullopt;
  if (frame.length < frame.header_size || !set_rate(frame, rate_index)) return std::nullopt;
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
