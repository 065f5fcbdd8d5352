#include "common/id3.h"

#include <algorithm>
#include <array>
#include <optional>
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

size_t unit_of(int32_t encoding) { return is_utf16(encoding) ? 2 : 1; }

// Where the first terminator of a string starts: a zero byte, or two at an even offset in UTF-16.
std::optional<size_t> terminator_of(Bytes bytes, int32_t encoding) {
  const size_t unit = unit_of(encoding);
  for (size_t end = unit; end <= bytes.size(); end += unit) {
    if (bytes[end - unit] == 0 && bytes[end - 1] == 0) return end - unit;
  }
  return std::nullopt;
}

// The length of the string that `bytes` starts with, with its terminator; without one, all of them.
size_t id3_strlen(Bytes bytes, int32_t encoding) {
  const std::optional<size_t> terminator = terminator_of(bytes, encoding);
  return terminator ? *terminator + unit_of(encoding) : bytes.size();
}

// The body of a text frame without its encoding byte and byte-order mark. The mark holds over the byte. Of
// several values, each ended by a terminator, the first one counts.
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
  const Bytes values = frame.rest();
  return {encoding, values.first(terminator_of(values, encoding).value_or(values.size()))};
}

// Reads decimal numbers from a text. Of a UTF-16 character only the low byte counts.
class NumberReader {
 public:
  explicit NumberReader(const Text& text) : text_(text.bytes), stride_(unit_of(text.encoding)) {
    if (text.encoding == ZCMN_TEXT_UTF16BE) text_.skip(1);
  }

  // 0 when no digit comes next. Saturates.
  int32_t id3_number() { return text_.decimal(stride_); }

  // Of a year, or a date that starts with one, at most four digits count.
  int32_t year() {
    constexpr size_t year_digits = 4;
    const size_t span = (year_digits - 1) * stride_ + 1;
    return text_.take(std::min(span, text_.remaining())).decimal(stride_);
  }

  bool consume(char character) {
    if (!text_.consume(std::string_view(&character, 1))) return false;
    text_.skip(stride_ - 1);
    return true;
  }

  bool digit_follows() const { return !text_.empty() && is_digit(text_.rest()[0]); }

  // True when nothing but digits remain.
  bool only_digits_follow() const {
    ByteReader rest = text_;
    rest.decimal(stride_);
    return digit_follows() && rest.empty();
  }

 private:
  ByteReader text_;
  size_t stride_;
};

void id3_text(zcmn_tag_text& slot, const Text& text) {
  if (!slot.text) TagBlock::set_text(slot, text.encoding, text.bytes);
}

// Frames

enum class Content : uint8_t { text, genre, number, year, track, picture };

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
    {"TYER", "TYE", Content::year, nullptr, &zcmn_tag_block::year},
    {"TDRC", "", Content::year, nullptr, &zcmn_tag_block::year},  // the recording time of version 2.4
    {"TRCK", "TRK", Content::track, nullptr, &zcmn_tag_block::track},
    {"TPOS", "TPA", Content::number, nullptr, &zcmn_tag_block::disc},
    {"TCMP", "TCP", Content::number, nullptr, &zcmn_tag_block::compilation},
    {"APIC", "PIC", Content::picture},
};

struct FrameHeader {
  size_t length;
  std::string_view id;
  uint32_t body_size;
  uint16_t flags = 0;  // status, then format
};

// Some writers store a plain number where the format asks for a sync-safe one.
uint32_t size_from(uint32_t word) { return word & 0x80808080 ? word : from_syncsafe(word); }

FrameHeader id3_hdr22(ByteReader header) { return {6, text_of(header.bytes(3)), header.u24be()}; }
FrameHeader id3_hdr23(ByteReader header) {
  return {10, text_of(header.bytes(4)), header.u32be(), header.u16be()};
}
FrameHeader id3_hdr24(ByteReader header) {
  return {10, text_of(header.bytes(4)), size_from(header.u32be()), header.u16be()};
}

constexpr int first_version = 2;
constexpr int last_version = 4;
// The version that unsynchronises frame by frame, makes more sizes sync-safe and allows bare genre numbers.
constexpr int version_2_4 = 4;

// What the format flags of a frame do to its body (ID3v2.3.0 section 3.3.1, ID3v2.4.0 structure section
// 4.1.2). Version 2.2 has no frame flags.
struct FormatFlags {
  uint16_t grouped;          // a group byte comes first
  uint16_t compressed;       // by zlib, which is not undone here
  uint16_t encrypted;        // by a method of the tag's own
  uint16_t unsynchronised;   // the body, as the whole tag of earlier versions
  uint16_t has_data_length;  // a sync-safe length of the plain body comes next
};
constexpr FormatFlags format_flags_v23 = {0x0020, 0x0080, 0x0040, 0, 0};
constexpr FormatFlags format_flags_v24 = {0x0040, 0x0008, 0x0004, 0x0002, 0x0001};
constexpr std::array format_flags = {FormatFlags{}, format_flags_v23, format_flags_v24};
constexpr size_t group_size = 1;

// A zero byte that follows 0xFF was put there so that no false MPEG sync appears in the tag (ID3v2.4.0
// structure, section 6.1). Returns the length without them.
size_t remove_unsynchronisation(std::span<uint8_t> bytes) {
  size_t kept = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0 && i > 0 && bytes[i - 1] == 0xFF) continue;
    bytes[kept++] = bytes[i];
  }
  return kept;
}

constexpr std::array frame_header_readers = {id3_hdr22, id3_hdr23, id3_hdr24};
constexpr size_t longest_frame_header = 10;

// Puts the contents of frames into a tag block.
class FrameStore {
 public:
  // `unsynchronised_frames`: version 2.4 unsynchronised every frame.
  FrameStore(TagBlock& tags, const Rules& rules, int version, bool unsynchronised_frames)
      : tags_(tags),
        rules_(rules),
        version_(version),
        flags_(format_flags[version - first_version]),
        unsynchronised_frames_(unsynchronised_frames) {}

  // Null for a frame that need not be read.
  const FrameKind* wanted(std::string_view id) const {
    for (const FrameKind& kind : frame_kinds) {
      if (id == kind.id || id == kind.id_v22) return has_room(kind) ? &kind : nullptr;
    }
    return nullptr;
  }

  // False for a body that is compressed or encrypted.
  bool can_read(const FrameHeader& header) const {
    return (header.flags & (flags_.compressed | flags_.encrypted)) == 0;
  }

  // Undoes what the format flags did to the body. False when nothing is left of it.
  bool unpack(const FrameHeader& header, Buffer<uint8_t>& body) const {
    ByteReader prefix(body);
    if (header.flags & flags_.grouped) prefix.skip(group_size);
    std::optional<uint32_t> data_length;
    if (header.flags & flags_.has_data_length) data_length = size_from(prefix.u32be());
    if (!prefix.ok()) return false;
    body.drop_front(body.size() - prefix.remaining());
    if (unsynchronised_frames_ || header.flags & flags_.unsynchronised)
      body.shrink_to(remove_unsynchronisation(body.span()));
    if (data_length) body.shrink_to(*data_length);
    return !body.empty();
  }

  void store(const FrameKind& kind, Buffer<uint8_t> body) {
    switch (kind.content) {
      case Content::text: return id3_text(tags_.*kind.slot, text_of_frame(body));
      case Content::genre: return store_genre(body);
      case Content::number:
      case Content::year:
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
    tags_.*kind.number = kind.content == Content::year ? text.year() : text.id3_number();
    if (kind.content == Content::track && text.consume('/') &&
        (rules_.later_numbers_win || tags_.total_tracks == 0)) {
      tags_.total_tracks = text.id3_number();
    }
  }

  // "(17)" refers to the list of ID3v1, in any encoding; so does a bare "17" in version 2.4.
  void store_genre(Bytes body) {
    const Text text = text_of_frame(body);
    NumberReader reference(text);
    if (reference.consume('(') && reference.digit_follows()) return set_genre(tags_, reference.id3_number());
    NumberReader bare(text);
    if (version_ >= version_2_4 && bare.only_digits_follow()) return set_genre(tags_, bare.id3_number());
    id3_text(tags_.genre, text);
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
  FormatFlags flags_;
  bool unsynchronised_frames_;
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
    if (kind && frames.can_read(header) && body.allocate(header.body_size)) {
      source.skip(static_cast<int64_t>(header.length));
      source.read(body);
      if (frames.unpack(header, body)) frames.store(*kind, std::move(body));
    } else {
      source.skip(frame_size);
    }
  }
  return left;
}

// The tag's flags (ID3v2.3.0 and ID3v2.4.0, section 3.1).
constexpr uint8_t tag_unsynchronised = 0x80;
constexpr uint8_t has_extended_header = 0x40;

// Reads the `left` bytes of the tag after its header.
template <typename Source>
void read_body(Source& source, int64_t left, int version, uint8_t flags, TagBlock& tags, const Rules& rules) {
  constexpr int first_extended_version = 3;  // in version 2.2 the flag means a compressed tag
  constexpr int64_t extension_size_field = 4;
  if (version >= first_extended_version && flags & has_extended_header && left > 0) {
    // Version 2.3 does not count the size field; version 2.4 does, and makes it sync-safe.
    const uint32_t size = ByteReader(source.peek(extension_size_field)).u32be();
    const int64_t extension =
        std::min(version < version_2_4 ? extension_size_field + size : int64_t{size_from(size)}, left);
    source.skip(extension);
    left -= extension;
  }
  FrameStore frames(tags, rules, version, version >= version_2_4 && flags & tag_unsynchronised);
  source.skip(std::max<int64_t>(read_frames(source, left, version, frames), 0));
}

template <typename Source>
bool read_tag(Source& source, int64_t source_size, TagBlock& tags, const Rules& rules) {
  constexpr int signature_size = 3;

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

  // Before version 2.4 unsynchronisation covers the whole tag, and the sizes in it count the plain bytes, so
  // the tag is made plain first. The tag lies in the file, which bounds its size. Without memory for it, it
  // is read as it stands.
  Buffer<uint8_t> plain;
  if (version < version_2_4 && flags & tag_unsynchronised && left > 0 && plain.allocate(left)) {
    source.read(plain);
    plain.shrink_to(remove_unsynchronisation(plain.span()));
    MemorySource plain_source(plain);
    read_body(plain_source, static_cast<int64_t>(plain.size()), version, flags, tags, rules);
    return true;
  }
  read_body(source, left, version, flags, tags, rules);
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
