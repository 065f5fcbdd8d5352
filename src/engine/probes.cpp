// Recognises a file by its content.

#include <algorithm>
#include <array>
#include <optional>

#include "common/bytes.h"
#include "common/id3_header.h"
#include "common/memory.h"
#include "common/mpeg_header.h"
#include "vemo/vemo.h"

namespace vemo::engine {
namespace {

using namespace std::string_view_literals;

constexpr zcmn_mt unknown = ZCMN_MT_FILE_UNKNOWN;

// The file under test, by offsets from where its handle stood.
struct Subject {
  // What there is of `buffer.size()` bytes at `offset`.
  Bytes read_at(int64_t offset, std::span<uint8_t> buffer) const {
    const int64_t position = origin + offset;
    if (table.seek(handle, &position) != 0) return {};
    return buffer.first(std::max(table.read(handle, buffer.data(), static_cast<uint32_t>(buffer.size())), 0));
  }

  const zcmn_mfal& table;
  void* handle;
  int64_t origin = 0;
  std::array<uint8_t, 16> header{};
};

// The offset of what follows the ID3v2 tag at `offset`, if `header` opens one.
int64_t vemo_skip_id3v2(Bytes header, int64_t offset = 0) {
  return id3::is_header(header) ? offset + id3::tag_length(header) : offset;
}

zcmn_mt vemo_probe_asf(const Subject& file) {
  constexpr auto header_object = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv;
  return has_text(file.header, header_object) ? ZCMN_MT_FILE_ASF : unknown;
}

zcmn_mt vemo_probe_mp4(const Subject& file) {
  const auto opens_with = [&](std::string_view box) { return has_text(file.header, box, 4); };
  return opens_with("ftyp") || opens_with("moov") || opens_with("mdat") ? ZCMN_MT_FILE_MP4 : unknown;
}

zcmn_mt vemo_probe_flac(const Subject& file) {
  std::array<uint8_t, 4> marker;
  return has_text(file.read_at(vemo_skip_id3v2(file.header), marker), "fLaC") ? ZCMN_MT_FLAC : unknown;
}

zcmn_mt vemo_probe_ogg(const Subject& file) {
  ByteReader page(file.header);
  if (!page.consume("OggS")) return unknown;
  const int version = page.u8();
  const int flags = page.u8();
  const uint64_t granule_position = page.u64le();
  return version == 0 && flags <= 6 && granule_position == 0 ? ZCMN_MT_FILE_OGG : unknown;
}

zcmn_mt vemo_probe_wav(const Subject& file) {
  return has_text(file.header, "RIFF") && has_text(file.header, "WAVEfmt ", 8) ? ZCMN_MT_FILE_WAV : unknown;
}

// An ADIF header, or three ADTS headers in a chain.
zcmn_mt vemo_probe_aac(const Subject& file) {
  constexpr int header_size = 7;
  constexpr uint16_t sync_and_layer = 0xFFF6;
  std::array<uint8_t, header_size> header;
  int64_t offset = vemo_skip_id3v2(file.header);
  for (int frame = 0; frame < 3; ++frame) {
    if (file.read_at(offset, header).size() != header_size) return unknown;
    if (frame == 0 && has_text(header, "ADIF")) break;
    if ((load_be<uint16_t>(header.data()) & sync_and_layer) != 0xFFF0) return unknown;
    const int frame_length = static_cast<int>(load_be<uint32_t>(&header[3]) >> 13 & 0x1FFF);
    offset += std::max(frame_length, header_size);
  }
  return ZCMN_MT_FILE_AAC;
}

// Containers that carry MPEG audio frames but are not MPEG audio files.
bool is_other_mpeg_carrier(const Subject& file) {
  constexpr uint8_t transport_sync = 0x47;
  constexpr int transport_packet_size = 188;
  if (has_text(file.header, "\x00\x00\x01\xBA"sv) || has_text(file.header, "OggS")) return true;
  std::array<uint8_t, 1> next;
  return file.header[0] == transport_sync && !file.read_at(transport_packet_size, next).empty() &&
         next[0] == transport_sync;
}

struct MpegScan {
  zcmn_mt type = unknown;
  std::optional<size_t> tag_offset;  // of an ID3v2 tag that stopped the scan
};

// Looks for a frame that another header follows.
MpegScan scan_for_mpeg_frames(Bytes bytes) {
  for (size_t at = 0; at + MpegHeader::size <= bytes.size(); ++at) {
    const MpegHeader header{load_be<uint32_t>(&bytes[at])};
    const int tag_version = bytes[at + 3];
    if (header.word >> 8 == big_endian(bytes_of("ID3")) && tag_version >= 2 && tag_version <= 4)
      return {unknown, at};
    if (!header.is_well_formed() || header.frame_bytes() == 0) continue;

    const size_t next = at + header.frame_bytes();
    if (next + MpegHeader::size >= bytes.size()) break;
    const MpegHeader second{load_be<uint32_t>(&bytes[next])};
    if (second.is_well_formed()) return {ZCMN_MT_MP1 + second.layer() - 1, std::nullopt};
  }
  return {};
}

zcmn_mt vemo_probe_mpa(const Subject& file) {
  constexpr size_t scan_size = 32768;
  Buffer<uint8_t> buffer;
  if (is_other_mpeg_carrier(file) || !buffer.allocate(scan_size)) return unknown;
  for (int64_t offset = 0;;) {
    const Bytes bytes = file.read_at(offset, buffer);
    const auto [type, tag_offset] = scan_for_mpeg_frames(bytes);
    if (!tag_offset) return type;
    // A tag header that the buffer cuts off is read again, at the buffer's start.
    const int64_t next =
        vemo_skip_id3v2(bytes.subspan(*tag_offset), offset + static_cast<int64_t>(*tag_offset));
    if (next == offset) return unknown;
    offset = next;
  }
}

// The MPEG audio probe comes last: it is the only one that searches.
constexpr std::array vemo_probe_tbl = {vemo_probe_asf, vemo_probe_mp4, vemo_probe_flac, vemo_probe_ogg,
                                       vemo_probe_wav, vemo_probe_aac, vemo_probe_mpa};

}  // namespace
}  // namespace vemo::engine

using namespace vemo::engine;

int vemo_get_file_type(const zcmn_mfal* table, void* handle, zcmn_mt* type) {
  *type = unknown;
  Subject file{*table, handle};
  if (table->tell(handle, &file.origin) != 0) return VEMO_READ_FAILED;
  const bool has_header = file.read_at(0, file.header).size() == file.header.size();
  for (const auto probe : vemo_probe_tbl) {
    if (has_header && *type == unknown) *type = probe(file);
  }
  return table->seek(handle, &file.origin) == 0 && has_header ? VEMO_OK : VEMO_READ_FAILED;
}
