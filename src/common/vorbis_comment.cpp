/*
 * Reads a list of KEY=value comments into a tag block. parse_vorbis_comment walks the list and
 * hands each comment to the function of the dialect, which tries the text keys first and then the
 * numeric ones. A matching key is consumed, so what remains in the reader is the value; unknown
 * keys are passed over.
 */
#include "common/vorbis_comment.h"

#include <algorithm>
#include <string_view>

namespace vemo {
namespace {

// The key includes the equals sign, so "ALBUM=" does not match a comment that starts with
// "ALBUMARTIST=".
struct TextKey {
  std::string_view key;
  zcmn_tag_text zcmn_tag_block::*slot;
};

constexpr TextKey shared_text_keys[] = {
    {"TITLE=", &zcmn_tag_block::title},
    {"ARTIST=", &zcmn_tag_block::artist},
    {"ALBUM=", &zcmn_tag_block::album},
    {"GENRE=", &zcmn_tag_block::genre},
};

constexpr TextKey flac_text_keys[] = {
    {"ALBUMARTIST=", &zcmn_tag_block::album_artist}, {"ALBUM ARTIST=", &zcmn_tag_block::album_artist},
    {"COMPOSER=", &zcmn_tag_block::composer},        {"AUTHOR=", &zcmn_tag_block::author},
    {"LYRICIST=", &zcmn_tag_block::lyricist},
};

// Consumes `key`, which is in upper case, if the comment starts with it in either case.
bool parse_vorbis_comment_key(ByteReader& comment, std::string_view key) {
  const auto matches = [](char wanted, uint8_t found) {
    return wanted == (found >= 'a' && found <= 'z' ? found - 'a' + 'A' : found);
  };
  // This test must come first, as std::equal reads key.size() bytes of the comment without knowing
  // where it ends.
  if (comment.remaining() < key.size()) return false;
  if (!std::equal(key.begin(), key.end(), comment.rest().begin(), matches)) return false;
  comment.skip(key.size());
  return true;
}

// Consumes the leading decimal digits; 0 when there are none.
int32_t parse_vorbis_comment_uint(ByteReader& value) { return value.decimal(); }

// Fills the slot if it is empty.
bool parse_vorbis_comment_text(Bytes value, zcmn_tag_text& slot) {
  return !slot.text && TagBlock::set_text(slot, ZCMN_TEXT_UTF8, value);
}

// An empty value leaves the slot free, so that a later comment with the same key can still fill
// it.
void zoggd_tag_set_text(Bytes value, zcmn_tag_text& slot) {
  if (!value.empty()) parse_vorbis_comment_text(value, slot);
}

// The slot of the key that the comment starts with, which is consumed; null for any other key.
zcmn_tag_text* text_slot(ByteReader& comment, std::span<const TextKey> keys, TagBlock& tags) {
  for (const auto& [key, slot] : keys) {
    if (parse_vorbis_comment_key(comment, key)) return &(tags.*slot);
  }
  return nullptr;
}

void take_flac_comment(ByteReader comment, TagBlock& tags) {
  zcmn_tag_text* slot = text_slot(comment, shared_text_keys, tags);
  if (!slot) slot = text_slot(comment, flac_text_keys, tags);
  if (slot) {
    parse_vorbis_comment_text(comment.rest(), *slot);
  } else if (parse_vorbis_comment_key(comment, "DATE=")) {
    // The text is stored before the digits are consumed: "2004-05-01" is kept whole and gives the
    // year 2004. A second DATE finds the slot taken and leaves the year alone too.
    if (parse_vorbis_comment_text(comment.rest(), tags.date)) tags.year = parse_vorbis_comment_uint(comment);
  } else if (parse_vorbis_comment_key(comment, "TRACKNUMBER=")) {
    tags.track = parse_vorbis_comment_uint(comment);
    // "3/12" gives track 3 of 12, and "3/" sets the total to 0.
    if (comment.consume("/")) tags.total_tracks = parse_vorbis_comment_uint(comment);
  } else if (parse_vorbis_comment_key(comment, "DISCNUMBER=")) {
    tags.disc = parse_vorbis_comment_uint(comment);
  } else if (parse_vorbis_comment_key(comment, "COMPILATION=")) {
    tags.compilation = parse_vorbis_comment_uint(comment);
  }
}

void take_ogg_comment(ByteReader comment, TagBlock& tags) {
  if (zcmn_tag_text* slot = text_slot(comment, shared_text_keys, tags)) {
    zoggd_tag_set_text(comment.rest(), *slot);
  } else if (parse_vorbis_comment_key(comment, "DATE=")) {
    tags.year = parse_vorbis_comment_uint(comment);
  } else if (parse_vorbis_comment_key(comment, "TRACKNUMBER=")) {
    tags.track = parse_vorbis_comment_uint(comment);
    // Unlike in the FLAC dialect, "3/" leaves the total as it was, perhaps set by an earlier
    // TOTALTRACKS.
    if (comment.consume("/") && !comment.empty()) tags.total_tracks = parse_vorbis_comment_uint(comment);
  } else if (parse_vorbis_comment_key(comment, "TOTALTRACKS=")) {
    tags.total_tracks = parse_vorbis_comment_uint(comment);
  }
}

}  // namespace

CommentResult parse_vorbis_comment(Bytes body, CommentDialect dialect, TagBlock& tags) {
  ByteReader list(body);
  list.skip(list.u32le());  // the vendor string
  uint32_t count = list.u32le();
  if (!list.ok()) return CommentResult::no_list;

  const auto take = dialect == CommentDialect::flac ? take_flac_comment : take_ogg_comment;
  // The count comes from the data and may be far too high; the loop then ends at the first comment
  // that does not fit.
  for (; count > 0; --count) {
    const ByteReader comment = list.take(list.u32le());
    if (!list.ok()) return CommentResult::cut_short;
    take(comment, tags);
  }
  return CommentResult::complete;
}

}  // namespace vemo
