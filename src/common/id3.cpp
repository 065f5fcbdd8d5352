#include "common/id3.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/id3_header.h"

namespace vemo::id3 {
namespace {

// Texts and numbers

struct Text {
  int32_t encoding;
  Bytes bytes;
};

bool is_utf16(int32_t encoding) { return encoding == ZCMN_TEXT_UTF16LE || encoding == ZCMN_TEXT_UTF16BE; }
bool is_digit(uint8_t character) { return character >= '0' && character <= '9'; }

int32_t read_encoding(ByteReader& frame) {
  constexpr int32_t codes[] = {ZCMN_TEXT_LATIN1, ZCMN_TEXT_UTF16LE, ZCMN_TEXT_UTF16BE, ZCMN_TEXT_UTF8};
  const uint8_t byte = frame.u8();
  return byte < std::size(codes) ? codes[byte] : ZCMN_TEXT_LATIN1;
}

// The body of a text frame without its encoding byte and byte-order mark. The mark holds over the byte.
Text text_of_frame(Bytes body) {
  ByteReader frame(body);
  int32_t encoding = read_encoding(frame);
  if (encoding == ZCMN_TEXT_UTF8) {
    frame.consume("\xEF\xBB\xBF");
  } else if (is_utf16(encoding) && frame.consume("\xFF\xFE")) {
    encoding = ZCMN_TEXT_UTF16LE;
  } else if (is_utf16(encoding) && frame.consume("\xFE\xFF")) {
    encoding = ZCMN_TEXT_UTF16BE;
  }
  return {encoding, frame.rest()};
}

// Reads decimal numbers from a text. Of a UTF-16 character only the low byte counts.
class NumberReader {
 public:
  explicit NumberReader(const Text& text) : text_(text.bytes), stride_(is_utf16(text.encoding) ? 2 : 1) {
    if (text.encoding == ZCMN_TEXT_UTF16BE) text_.skip(1);
  }

  // 0 when no digit comes next. Saturates.
  int32_t id3_number() { return text_.decimal(stride_); }

  bool consume(char character) {
    if (!text_.consume(std::string_view(&character, 1))) return false;
    text_.skip(stride_ - 1);
    return true;
  }

 private:
  ByteReader text_;
  size_t stride_;
};

// The length of the string that `bytes` starts with, with its terminator; without one, all of them.
size_t id3_strlen(Bytes bytes, int32_t encoding) {
  const size_t unit = is_utf16(encoding) ? 2 : 1;
  for (size_t end = unit; end <= bytes.size(); end += unit) {
    if (bytes[end - unit] == 0 && bytes[end - 1] == 0) return end;
  }
  return bytes.size();
}

void id3_text(zcmn_tag_text& slot, const Text& text) {
  if (!slot.text) TagBlock::set_text(slot, text.encoding, text.bytes);
}

// Frames

enum class Content : uint8_t { text, genre, number, track, picture };

struct FrameKind {
  std::string_view id;
  std::string_view id_v22;
  Content content;
  zcmn_tag_text zcmn_tag_block::*slot = nullptr;
  int32_t zcmn_tag_block::*number = nullptr;
};

constexpr FrameKind frame_kinds[] = {
    {"TIT2", "TT2", Content::text, &zcmn_tag_block::title},
    {"TPE1", "TP1", Content::text, &zcmn_tag_block::artist},
    {"TALB", "TAL", Content::text, &zcmn_tag_block::album},
    {"TCON", "TCO", Content::genre, &zcmn_tag_block::genre},
    {"TPE2", "TP2", Content::text, &zcmn_tag_block::album_artist},
    {"TEXT", "TXT", Content::text, &zcmn_tag_block::author},
    {"TCOM", "TCM", Content::text, &zcmn_tag_block::composer},
    {"TDAT", "", Content::text, &zcmn_tag_block::date},
    {"TYER", "TYE", Content::number, nullptr, &zcmn_tag_block::year},
    {"TRCK", "TRK", Content::track, nullptr, &zcmn_tag_block::track},
    {"TPOS", "TPA", Content::number, nullptr, &zcmn_tag_block::disc},
    {"TCMP", "TCP", Content::number, nullptr, &zcmn_tag_block::compilation},
    {"APIC", "PIC", Content::picture},
};

struct FrameHeader {
  size_t length;
  std::string_view id;
  uint32_t body_size;
};

// Some writers store a plain number where the format asks for a sync-safe one.
uint32_t size_from(uint32_t word) { return word & 0x80808080 ? word : from_syncsafe(word); }

FrameHeader id3_hdr22(ByteReader header) { return {6, text_of(header.bytes(3)), header.u24be()}; }
FrameHeader id3_hdr23(ByteReader header) { return {10, text_of(header.bytes(4)), header.u32be()}; }
FrameHeader id3_hdr24(ByteReader header) { return {10, text_of(header.bytes(4)), size_from(header.u32be())}; }

constexpr int first_version = 2;
constexpr int last_version = 4;
constexpr std::array frame_header_readers = {id3_hdr22, id3_hdr23, id3_hdr24};
constexpr size_t longest_frame_header = 10;

// Puts the contents of frames into a tag block.
class FrameStore {
 public:
  FrameStore(TagBlock& tags, const Rules& rules, int version)
      : tags_(tags), rules_(rules), version_(version) {}

  // Null for a frame that need not be read.
  const FrameKind* wanted(std::string_view id) const {
    for (const FrameKind& kind : frame_kinds) {
      if (id == kind.id || id == kind.id_v22) return has_room(kind) ? &kind : nullptr;
    }
    return nullptr;
  }

  void store(const FrameKind& kind, Buffer<uint8_t> body) {
    switch (kind.content) {
      case Content::text: return id3_text(tags_.*kind.slot, text_of_frame(body));
      case Content::genre: return store_genre(body);
      case Content::number:
      case Content::track: return id3_enc_number(kind, body);
      case Content::picture: return store_picture(std::move(body));
    }
  }

 private:
  bool has_room(const FrameKind& kind) const {
    if (kind.content == Content::picture) return tags_.has_room_for_picture();
    if (kind.slot == &zcmn_tag_block::author && !rules_.reads_author) return false;
    return kind.slot ? !(tags_.*kind.slot).text : rules_.later_numbers_win || tags_.*kind.number == 0;
  }

  void id3_enc_number(const FrameKind& kind, Bytes body) {
    NumberReader text(text_of_frame(body));
    tags_.*kind.number = text.id3_number();
    if (kind.content == Content::track && text.consume('/') &&
        (rules_.later_numbers_win || tags_.total_tracks == 0)) {
      tags_.total_tracks = text.id3_number();
    }
  }

  // "(17)" refers to the list of ID3v1.
  void store_genre(Bytes body) {
    if (body.size() > 2 && body[1] == '(' && is_digit(body[2])) {
      set_genre(tags_, NumberReader({ZCMN_TEXT_LATIN1, body.subspan(2)}).id3_number());
    } else {
      id3_text(tags_.genre, text_of_frame(body));
    }
  }

  // The frame's own memory becomes the picture's, so that a large cover is never held twice.
  void store_picture(Buffer<uint8_t> body) {
    constexpr size_t image_format_size = 3;
    ByteReader frame(body);
    const int32_t encoding = read_encoding(frame);
    frame.skip(version_ == 2 ? image_format_size : id3_strlen(frame.rest(), ZCMN_TEXT_LATIN1));  // MIME type
    frame.skip(1);                                   // picture type
    frame.skip(id3_strlen(frame.rest(), encoding));  // description
    const int32_t kind = picture_kind(frame.rest());
    if (kind == ZCMN_PICTURE_OTHER) return;
    body.drop_front(body.size() - frame.remaining());
    tags_.add_picture(std::move(body), kind);
  }

  TagBlock& tags_;
  Rules rules_;
  int version_;
};

// The walk. A Source has the peek, read and skip of BufferedFile.

class MemorySource {
 public:
  explicit MemorySource(Bytes bytes) : reader_(bytes) {}
  Bytes peek(size_t count) const { return reader_.rest().first(std::min(count, reader_.remaining())); }
  void read(std::span<uint8_t> destination) {
    std::ranges::copy(reader_.bytes(destination.size()), destination.begin());
  }
  void skip(int64_t count) { reader_.skip(count); }

 private:
  ByteReader reader_;
};

// Reads frames from the next `left` bytes, which the source does hold. Returns how many it has not consumed.
template <typename Source>
int64_t read_frames(Source& source, int64_t left, int version, FrameStore& frames) {
  while (left > int64_t{longest_frame_header}) {
    const Bytes next = source.peek(longest_frame_header);
    if (next.empty() || next[0] == 0) break;  // padding
    const FrameHeader header = frame_header_readers[version - first_version](ByteReader(next));
    const FrameKind* kind = header.body_size > 0 && !header.id.empty() ? frames.wanted(header.id) : nullptr;
    const int64_t frame_size = int64_t{header.body_size} + static_cast<int64_t>(header.length);
    if (frame_size > left) break;
    left -= frame_size;

    Buffer<uint8_t> body;
    if (kind && body.allocate(header.body_size)) {
      source.skip(static_cast<int64_t>(header.length));
      source.read(body);
      frames.store(*kind, std::move(body));
    } else {
      source.skip(frame_size);
    }
  }
  return left;
}

template <typename Source>
bool read_tag(Source& source, int64_t source_size, TagBlock& tags, const Rules& rules) {
  constexpr int signature_size = 3;
  constexpr uint8_t has_extended_header = 0x40;

  ByteReader header(source.peek(header_size));
  header.skip(signature_size);
  const int version = header.u8();
  if (version < first_version || version > last_version) {
    source.skip(signature_size + 1);
    return false;
  }
  header.skip(1);  // revision
  const uint8_t flags = header.u8();
  int64_t left = std::min<int64_t>(size_from(header.u32be()), source_size - int64_t{header_size});
  source.skip(header_size);

  if (version == 3 && flags & has_extended_header && left > 0) {
    const int64_t extension = std::min(4 + int64_t{ByteReader(source.peek(4)).u32be()}, left);
    source.skip(extension);
    left -= extension;
  }
  FrameStore frames(tags, rules, version);
  source.skip(std::max<int64_t>(read_frames(source, left, version, frames), 0));
  return true;
}

void id3v1_field(zcmn_tag_text& slot, Bytes field) {
  id3_text(slot, {ZCMN_TEXT_LATIN1, Bytes(field.begin(), std::ranges::find(field, 0))});
}

}  // namespace

bool parse_v2(Bytes tag, TagBlock& tags, const Rules& rules) {
  MemorySource source(tag);
  return read_tag(source, static_cast<int64_t>(tag.size()), tags, rules);
}

bool parse_v2(BufferedFile& file, TagBlock& tags) {
  return read_tag(file, file.getsize() - file.getpos(), tags, Rules());
}

bool parse_v1(Bytes block, TagBlock& tags) {
  constexpr size_t field_size = 30;
  ByteReader tag(block);
  if (block.size() != v1_size || !tag.consume("TAG")) return false;
  for (zcmn_tag_text* slot : {&tags.title, &tags.artist, &tags.album})
    id3v1_field(*slot, tag.bytes(field_size));

  const Bytes year = tag.bytes(4);
  if (tags.year == 0 && std::ranges::all_of(year, is_digit)) {
    tags.year = NumberReader({ZCMN_TEXT_LATIN1, year}).id3_number();
  }
  // Version 1.1 ends the comment early and puts the track into its last byte.
  const Bytes comment = tag.bytes(field_size);
  if (tags.track == 0 && comment[field_size - 2] == 0) tags.track = comment.back();
  set_genre(tags, tag.u8());
  return true;
}

}  // namespace vemo::id3
