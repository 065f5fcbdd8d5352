/*
 * Recognises a FLAC stream and gathers its metadata before any frame is read. zflacfd_check_flac()
 * must come first, since zflacfd_parse_meta() expects the file to stand at the first block header.
 * The walk looks up a block's type in a table of handlers, which fill in Metadata and may stop
 * anywhere in the body. It then sets the position itself, so a handler's reads do not decide where
 * the next header is sought.
 */
#include "flac/reader/metadata.h"

#include <algorithm>

#include "common/id3_header.h"
#include "common/vorbis_comment.h"
#include "flac/format.h"

namespace vemo::flac {
namespace {

// The body of a block, which lies within the file. The walk goes on behind it, however much was read.
struct Block {
  int64_t remaining() const { return end - file.getpos(); }

  int read(int64_t size, Buffer<uint8_t>& bytes) const {
    // If skips have led past the block's end, remaining() is negative and even a size of 0 is
    // refused.
    if (size > remaining()) return ZFLACFD_MALFORMED;
    if (!bytes.allocate(size)) return ZFLACFD_NO_MEMORY;
    return file.read(bytes) == bytes.size() ? ZFLACFD_OK : ZFLACFD_MALFORMED;
  }

  BufferedFile& file;
  int64_t end;
};

bool has_stream_info(const Metadata& metadata) { return metadata.stream.sample_rate != 0; }

int zflacfd_meta_streaminfo(const Block& block, Metadata& metadata) {
  if (has_stream_info(metadata)) return ZFLACFD_OK;
  const Bytes body = block.file.peek(std::min<int64_t>(block.remaining(), FlacStreamInfo::size));
  if (body.size() < FlacStreamInfo::size) return ZFLACFD_MALFORMED;
  const FlacStreamInfo stream = FlacStreamInfo::parse(body);
  // The reader's start_of() multiplies a frame's number by the block size, which holds only if the
  // blocks share one size.
  if (stream.min_block_size != stream.max_block_size) return ZFLACFD_VARIABLE_BLOCK_SIZE;
  // A rate of 0 would read as no STREAMINFO yet, and the reader divides by both values.
  if (stream.sample_rate == 0 || stream.max_block_size == 0) return ZFLACFD_MALFORMED;

  metadata.stream = stream;
  // The copy holds marker, block header and body in the order of a file. The big-endian size
  // leaves the header's first byte 0, which is the STREAMINFO type.
  uint8_t* block_header = std::ranges::copy(stream_marker, metadata.stream_header.data()).out;
  store_be<uint32_t>(block_header, FlacStreamInfo::size);
  std::ranges::copy(body, block_header + BlockHeader::size);
  return ZFLACFD_OK;
}

int zflacfd_meta_vorbis_comment(const Block& block, Metadata& metadata) {
  Buffer<uint8_t> body;
  if (const int result = block.read(block.remaining(), body); result != ZFLACFD_OK) return result;
  if (parse_vorbis_comment(body, CommentDialect::flac, metadata.tags) != CommentResult::complete) {
    return ZFLACFD_MALFORMED;
  }
  metadata.has_tags = true;
  return ZFLACFD_OK;
}

int zflacfd_meta_picture(const Block& block, Metadata& metadata) {
  if (!metadata.tags.has_room_for_picture()) return ZFLACFD_OK;
  BufferedFile& file = block.file;
  file.skip(4);             // what it shows
  file.skip(file.read4());  // MIME type
  file.skip(file.read4());  // description
  file.skip(4 * 4);         // width, height, depth, colours
  Buffer<uint8_t> picture;
  // The length is read before block.read() starts, so remaining() counts only what lies behind it.
  if (const int result = block.read(file.read4(), picture); result != ZFLACFD_OK) return result;
  // Taken before the move, which may empty the picture.
  const int32_t kind = picture_kind(picture);
  metadata.tags.add_picture(std::move(picture), kind);
  metadata.has_tags = true;
  return ZFLACFD_OK;
}

int pass_over(const Block& /*block*/, Metadata& /*metadata*/) { return ZFLACFD_OK; }

// By block type.
constexpr std::array zflacfd_tbl_fn_meta = {
    zflacfd_meta_streaminfo,
    pass_over,  // PADDING
    pass_over,  // APPLICATION
    pass_over,  // SEEKTABLE
    zflacfd_meta_vorbis_comment,
    pass_over,  // CUESHEET
    zflacfd_meta_picture,
};

}  // namespace

int zflacfd_check_flac(BufferedFile& file) {
  if (const Bytes start = file.peek(id3::header_size); id3::is_header(start))
    file.skip(id3::tag_length(start));
  if (!has_text(file.peek(stream_marker.size()), stream_marker)) return ZFLACFD_NOT_FLAC;
  file.skip(stream_marker.size());
  return ZFLACFD_OK;
}

int zflacfd_parse_meta(BufferedFile& file, Metadata& metadata) {
  const int64_t file_size = file.getsize();
  int result = ZFLACFD_OK;
  int64_t last_body = file.getpos();
  for (bool is_last = false; !is_last && result == ZFLACFD_OK;) {
    const BlockHeader header(file.peek4());
    // With a header at 4 and a length of 34, the block ends at 4 + 4 + 34 = 42.
    const Block block{file, file.getpos() + int64_t{BlockHeader::size} + header.length};
    if (header.length == 0) break;
    if (header.type == BlockHeader::forbidden_type || block.end > file_size) {
      // This is no block header, so the last block's length may be wrong and cover the first frames.
      file.setpos(last_body);
      break;
    }
    file.skip(BlockHeader::size);
    last_body = file.getpos();
    if (header.type < zflacfd_tbl_fn_meta.size()) result = zflacfd_tbl_fn_meta[header.type](block, metadata);
    file.setpos(block.end);
    is_last = header.is_last;
  }
  if (has_stream_info(metadata)) return ZFLACFD_OK;
  // A walk that met no error but no STREAMINFO either still fails.
  return result == ZFLACFD_OK ? ZFLACFD_MALFORMED : result;
}

}  // namespace vemo::flac
