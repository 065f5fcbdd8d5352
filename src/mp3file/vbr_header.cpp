#include "mp3file/vbr_header.h"

namespace vemo::mp3file {
namespace {

constexpr size_t signature_size = 4;
constexpr size_t vbri_offset = 36;

// The Xing header follows the side information.
size_t xing_offset(MpegHeader header) {
  if (header.is_mpeg1()) return header.channels() == 2 ? 36 : 21;
  return header.channels() == 2 ? 21 : 13;
}

void exclude_header_frame(AudioExtent& audio, MpegHeader header) {
  audio.start += header.frame_bytes();
  audio.bytes -= header.frame_bytes();
}

// Both counts include the header's own frame. Some encoders leave them 0.
void set_frame_count(AudioExtent& audio, MpegHeader header, int64_t frames) {
  if (frames > 0) audio.duration = (frames - 1) * frame_duration(header);
}

void set_byte_count(AudioExtent& audio, MpegHeader header, int64_t bytes) {
  if (bytes > header.frame_bytes()) audio.bytes = bytes - header.frame_bytes();
}

void add_contents_entry(SeekIndex& index, int64_t time, int64_t position) {
  if (index.add(time, position)) index.set_next_time(time + SeekIndex::interval);
}

// An Info header describes a constant bit rate, where a time lies at its share of the bytes. Its table of
// contents would put it up to a 256th of the stream away, and so is not taken.
void zmp123fd_parse_xing(ByteReader body, MpegHeader header, bool is_vbr, AudioExtent& audio,
                         SeekIndex& index) {
  enum : uint32_t { has_frame_count = 1, has_byte_count = 2, has_contents = 4 };
  constexpr int contents_size = 100;   // one entry for each hundredth of the duration
  constexpr int contents_scale = 256;  // in which an entry divides the bytes

  exclude_header_frame(audio, header);
  const uint32_t flags = body.u32be();
  if (flags & has_frame_count) set_frame_count(audio, header, body.u32be());
  if (flags & has_byte_count) set_byte_count(audio, header, body.u32be());
  if (!(flags & has_contents) || !is_vbr) return;

  int percent = 0;
  for (const uint8_t share : body.bytes(contents_size)) {
    add_contents_entry(index, rescale(audio.duration, percent++, contents_size),
                       audio.start + rescale(audio.bytes, share, contents_scale));
  }
}

void parse_vbri(ByteReader body, MpegHeader header, AudioExtent& audio, SeekIndex& index) {
  int64_t position = audio.start;
  exclude_header_frame(audio, header);
  index.add(0, audio.start);

  body.skip(6);  // version, delay, quality
  set_byte_count(audio, header, body.u32be());
  set_frame_count(audio, header, body.u32be());
  const int entries = body.u16be();
  const int scale = body.u16be();
  const size_t entry_size = body.u16be();
  body.skip(2);  // frames per entry
  if (entry_size == 0 || entry_size > sizeof(uint32_t)) return;

  for (int i = 1; i <= entries && body.remaining() >= entry_size; ++i) {
    position += static_cast<int64_t>(big_endian(body.bytes(entry_size))) * scale;
    add_contents_entry(index, rescale(audio.duration, i, entries), position);
  }
}

}  // namespace

bool parse_vbr_header(Bytes bytes, MpegHeader header, AudioExtent& audio, SeekIndex& index) {
  const size_t offset = xing_offset(header);
  const bool is_xing = has_text(bytes, "Xing", offset);
  if (is_xing || has_text(bytes, "Info", offset)) {
    zmp123fd_parse_xing(ByteReader(bytes.subspan(offset + signature_size)), header, is_xing, audio, index);
    return is_xing;
  }
  if (!has_text(bytes, "VBRI", vbri_offset)) return false;
  parse_vbri(ByteReader(bytes.subspan(vbri_offset + signature_size)), header, audio, index);
  return true;
}

}  // namespace vemo::mp3file
