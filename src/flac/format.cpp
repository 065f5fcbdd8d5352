#include "flac/format.h"

#include <array>
#include <bit>
#include <cstring>

#include "common/fixed_point.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

// Zeros stand for the codes that are reserved or announce a field.
constexpr uint16_t zflacd_tbl_blk_size[16] = {0,   192, 576,  1152, 2304, 4608, 0,     0,
                                              256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
constexpr uint32_t zflacd_tbl_sample_rate[16] = {0,     88200, 176400, 192000, 8000,  16000,
                                                 22050, 24000, 32000,  44100,  48000, 96000};

// x^8 + x^2 + x + 1
constexpr auto zflacd_tbl_crc8 = [] {
  std::array<uint8_t, 256> table{};
  for (size_t byte = 0; byte < table.size(); ++byte) {
    auto crc = static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint8_t>(crc << 1 ^ (crc & 0x80 ? 0x07 : 0));
    table[byte] = crc;
  }
  return table;
}();

uint8_t crc8(Bytes bytes) {
  uint8_t crc = 0;
  for (const uint8_t byte : bytes) crc = zflacd_tbl_crc8[crc ^ byte];
  return crc;
}

// The form of UTF-8, with more continuation bytes. Bit 6 of a first byte is not examined.
std::optional<uint64_t> read_coded_number(ByteReader& reader, int max_continuations) {
  const uint8_t first = reader.u8();
  if (first < 0x80) return first;
  const int continuations = 1 + std::countl_one(static_cast<uint8_t>(first << 2));
  if (continuations > max_continuations) return std::nullopt;
  uint64_t number = first & low_mask(6 - continuations);
  for (const uint8_t byte : reader.bytes(continuations)) {
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    number = number << 6 | (byte & 0x3F);
  }
  return number;
}

std::optional<uint64_t> zflacd_bs_read_utf8_b32(ByteReader& reader) { return read_coded_number(reader, 5); }
std::optional<uint64_t> zflacd_bs_read_utf8_b64(ByteReader& reader) { return read_coded_number(reader, 6); }

uint32_t read_block_size(ByteReader& reader, uint32_t code) {
  switch (code) {
    case 6: return reader.u8() + 1;
    case 7: return reader.u16be() + 1;
    default: return zflacd_tbl_blk_size[code];
  }
}

uint32_t read_sample_rate(ByteReader& reader, uint32_t code) {
  switch (code) {
    case 12: return reader.u8() * 1000;
    case 13: return reader.u16be();
    case 14: return reader.u16be() * 10;
    default: return zflacd_tbl_sample_rate[code];
  }
}

}  // namespace

int parse_coded_header(Bytes bytes, CodedNumber number, CodedHeader& header) {
  ByteReader reader(bytes);
  header.codes = FrameCodes(reader.u32be());
  const std::optional<uint64_t> value =
      number == CodedNumber::frame ? zflacd_bs_read_utf8_b32(reader) : zflacd_bs_read_utf8_b64(reader);
  if (!value) return ZFLACD_INVALID;
  header.number = *value;
  header.block_size = read_block_size(reader, header.codes.block_size_code());
  header.sample_rate = read_sample_rate(reader, header.codes.rate_code());
  const uint8_t crc = reader.u8();
  if (!reader.ok()) return ZFLACD_CUT_SHORT;
  header.size = bytes.size() - reader.remaining();
  return crc8(bytes.first(header.size - 1)) == crc ? ZFLACD_OK : ZFLACD_BAD_CRC;
}

std::optional<size_t> find_sync(Bytes bytes, size_t from) {
  for (size_t offset = from; offset + FrameCodes::size <= bytes.size(); ++offset) {
    const void* candidate = std::memchr(&bytes[offset], 0xFF, bytes.size() - FrameCodes::size + 1 - offset);
    if (!candidate) break;
    offset = static_cast<const uint8_t*>(candidate) - bytes.data();
    if (FrameCodes(load_be<uint32_t>(candidate)).is_sync()) return offset;
  }
  return std::nullopt;
}

}  // namespace vemo::flac
