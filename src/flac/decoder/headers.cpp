/*
 * Parses the stream header and the frame headers. The metadata yields the stream's parameters, and
 * zflacd_vld_fh falls back on them where a frame's codes leave the rate or width open.
 * zflacd_vld_fh parses from where the reader stands, so zflacd_bs_search_sync has to bring it to a
 * sync first.
 */
#include "flac/decoder/headers.h"

#include "flac/format.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

constexpr uint32_t max_sample_rate = 655'350;
constexpr uint32_t max_block_size = 65'535;
constexpr size_t min_header_size = 6;

// Code 0 refers to STREAMINFO; 3 and 7 are no sync.
constexpr uint8_t zflacd_tbl_sample_bits[8] = {0, 8, 12, 0, 16, 20, 24, 0};

}  // namespace

bool zflacd_vld_is_meta(Bytes input) {
  if (input.size() < ZFLAC_STREAM_HEADER_SIZE || !has_text(input, stream_marker)) return false;
  const BlockHeader first(load_be<uint32_t>(&input[stream_marker.size()]));
  return first.type == BlockHeader::stream_info_type && first.length == FlacStreamInfo::size;
}

int zflacd_vld_meta(ByteReader& input, zflacd_strm_info& stream) {
  stream = {};
  input.skip(stream_marker.size());
  // Walks the blocks up to the one marked last and keeps only STREAMINFO, which leaves the reader
  // at the first frame. A block longer than the input gives ZFLACD_CUT_SHORT.
  for (bool is_last = false; !is_last && input.remaining() >= BlockHeader::size;) {
    const BlockHeader header(input.u32be());
    if (header.type == BlockHeader::forbidden_type) return ZFLACD_INVALID;
    const Bytes body = input.bytes(header.length);
    if (!input.ok()) return ZFLACD_CUT_SHORT;
    is_last = header.is_last;
    if (header.type != BlockHeader::stream_info_type) continue;
    if (body.size() < FlacStreamInfo::size) return ZFLACD_CUT_SHORT;
    const FlacStreamInfo stated = FlacStreamInfo::parse(body);
    if (stated.sample_rate == 0 || stated.sample_rate > max_sample_rate) return ZFLACD_INVALID;
    stream = {stated};
  }
  // A rate of zero means that no STREAMINFO was met, since one that states zero is refused above.
  return stream.sample_rate != 0 ? ZFLACD_OK : ZFLACD_INVALID;
}

int zflacd_bs_search_sync(ByteReader& input) {
  const std::optional<size_t> offset = find_sync(input.rest());
  // A sync with fewer than 6 bytes from its start to the end counts as none: at offset 10 of 15
  // bytes, all 15 are consumed.
  const bool found = offset && input.remaining() - *offset >= min_header_size;
  input.skip(found ? *offset : input.remaining());
  return found ? ZFLACD_OK : ZFLACD_NO_SYNC;
}

int zflacd_vld_fh(ByteReader& input, const zflacd_strm_info& stream, zflacd_frm_hdr& frame) {
  const bool is_fixed = stream.has_fixed_block_size();
  CodedHeader header;
  const int result =
      parse_coded_header(input.rest(), is_fixed ? CodedNumber::frame : CodedNumber::sample, header);
  const FrameCodes codes = header.codes;
  // These two checks precede that of `result`, so their ZFLACD_INVALID wins over whatever the
  // parser returned. Nothing is consumed up to here.
  if (is_fixed && codes.has_variable_block_size()) return ZFLACD_INVALID;
  if (codes.rate_code() == 0 && stream.sample_rate == 0) return ZFLACD_INVALID;
  if (result != ZFLACD_OK) return result;
  input.skip(header.size);

  frame.sample_rate = codes.rate_code() == 0 ? stream.sample_rate : header.sample_rate;
  frame.bits = codes.bits_code() == 0 ? stream.bits : zflacd_tbl_sample_bits[codes.bits_code()];
  frame.block_size = header.block_size;
  frame.channels = codes.channels();
  frame.assignment = codes.assignment() < FrameCodes::first_stereo_assignment
                         ? ChannelAssignment::independent
                         : static_cast<ChannelAssignment>(codes.assignment());
  // Width codes 3 and 7, and code 0 without a STREAMINFO, arrive here as 0 bits. The header is
  // already consumed by then.
  return frame.bits != 0 && header.block_size <= max_block_size ? ZFLACD_OK : ZFLACD_INVALID;
}

}  // namespace vemo::flac
