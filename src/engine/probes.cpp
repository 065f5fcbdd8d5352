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
  constexpr size_t box_type_offset = 4;  // after the box's size
  const auto opens_with = [&](std::string_view box) { return has_text(file.header, box, box_type_offset); };
  return opens_with("ftyp") || opens_with("moov") || opens_with("mdat") ? ZCMN_MT_FILE_MP4 : unknown;
}

zcmn_mt vemo_probe_flac(const Subject& file) {
  std::array<uint8_t, 4> marker;
  return has_text(file.read_at(vemo_skip_id3v2(file.header), marker), "fLaC") ? ZCMN_MT_FLAC : unknown;
}

zcmn_mt vemo_probe_ogg(const Subject& file) {
  // A page that opens a stream (RFC 3533, 6): version 0, header-type flags no greater than those of a first
  // page that is also the last, and a granule position of 0.
  constexpr int stream_version = 0;
  constexpr int first_page = 0x02;
  constexpr int last_page = 0x04;
  ByteReader page(file.header);
  if (!page.consume("OggS")) return unknown;
  const int version = page.u8();
  const int flags = page.u8();
  const uint64_t granule_position = page.u64le();
  return version == stream_version && flags <= (first_page | last_page) && granule_position == 0
             ? ZCMN_MT_FILE_OGG
             : unknown;
}

zcmn_mt vemo_probe_wav(const Subject& file) {
  constexpr size_t form_type_offset = 8;  // after "RIFF" and the chunk's size
  return has_text(file.header, "RIFF") && has_text(file.header, "WAVEfmt ", form_type_offset)
             ? ZCMN_MT_FILE_WAV
             : unknown;
}

// The fields of an ADTS header that the probe reads (ISO/IEC 14496-3, 1.A.2.2.1).
namespace adts {

constexpr int header_size = 7;  // without a CRC
constexpr uint16_t sync_word = 0xFFF0;
constexpr uint16_t sync_and_layer_mask = 0xFFF6;  // the layer is always 0
constexpr int frame_length_offset = 3;            // of the 32-bit word that holds the length
constexpr int frame_length_shift = 13;
constexpr uint32_t frame_length_mask = 0x1FFF;

bool has_sync(Bytes header) { return (load_be<uint16_t>(header.data()) & sync_and_layer_mask) == sync_word; }

int frame_length(Bytes header) {
  return static_cast<int>(load_be<uint32_t>(&header[frame_length_offset]) >> frame_length_shift &
                          frame_length_mask);
}

}  // namespace adts

// An ADIF header, or three ADTS headers in a chain. ID3v2 tags are stepped over, before the first frame and
// between two: streaming segments carry them there.
zcmn_mt vemo_probe_aac(const Subject& file) {
  constexpr int chain_length = 3;
  // Files tagged twice have two before the first frame, segments one between two frames.
  constexpr int max_tags = 4;
  std::array<uint8_t, id3::header_size> buffer;
  int64_t offset = 0;
  for (int frame = 0, tags = 0; frame < chain_length;) {
    const Bytes header = file.read_at(offset, buffer);
    if (header.size() < adts::header_size) return unknown;
    if (id3::is_header(header) && tags < max_tags) {
      offset = vemo_skip_id3v2(header, offset);
      ++tags;
      continue;
    }
    if (frame == 0 && has_text(header, "ADIF")) break;
    if (!adts::has_sync(header)) return unknown;
    offset += std::max(adts::frame_length(header), adts::header_size);
    ++frame;
  }
  return ZCMN_MT_FILE_AAC;
}

// Containers that carry MPEG audio frames but are not MPEG audio files.
bool is_other_mpeg_carrier(const Subject& file) {
  constexpr auto program_stream_pack = "\x00\x00\x01\xBA"sv;  // ISO/IEC 13818-1, 2.5.3.3
  constexpr uint8_t transport_sync = 0x47;
  constexpr int transport_packet_size = 188;
  if (has_text(file.header, program_stream_pack) || has_text(file.header, "OggS")) return true;
  std::array<uint8_t, 1> next;
  return file.header[0] == transport_sync && !file.read_at(transport_packet_size, next).empty() &&
         next[0] == transport_sync;
}

struct MpegScan {
  zcmn_mt type = unknown;
  std::optional<size_t> tag_offset;  // of an ID3v2 tag that stopped the scan
};

// "ID3" and a major version that a tag can have.
bool opens_id3v2_tag(Bytes bytes) {
  constexpr size_t version_offset = 3;
  constexpr uint8_t oldest_version = 2;
  constexpr uint8_t newest_version = 4;
  return bytes.size() > version_offset && has_text(bytes, "ID3") && bytes[version_offset] >= oldest_version &&
         bytes[version_offset] <= newest_version;
}

// Looks for a frame that another header follows.
MpegScan scan_for_mpeg_frames(Bytes bytes) {
  for (size_t at = 0; at + MpegHeader::size <= bytes.size(); ++at) {
    const MpegHeader header{load_be<uint32_t>(&bytes[at])};
    if (opens_id3v2_tag(bytes.subspan(at))) return {unknown, at};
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
  if (!table || !handle || !type) return VEMO_BAD_HANDLE;
  *type = unknown;
  Subject file{*table, handle};
  if (table->tell(handle, &file.origin) != 0) return VEMO_READ_FAILED;
  const bool has_header = file.read_at(0, file.header).size() == file.header.size();
  for (const auto probe : vemo_probe_tbl) {
    if (has_header && *type == unknown) *type = probe(file);
  }
  return table->seek(handle, &file.origin) == 0 && has_header ? VEMO_OK : VEMO_READ_FAILED;
}
