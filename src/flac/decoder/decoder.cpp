/*
 * Decodes FLAC input into the caller's PCM, at most one frame per call. zflacd_dec wraps the input
 * in a reader, decode_input takes a stream header if there is one and then a frame, and
 * zflacd_dec_frm parses, rebuilds and writes that frame. The stream header stays in the handle,
 * since later frames may refer to it for their rate and sample width. zflacd_platform_init has to
 * install the operations before `ready` can allocate the frame header.
 */
#include "flac/decoder/decoder.h"

#include <algorithm>

#include "flac/decoder/output.h"
#include "flac/decoder/prediction.h"
#include "flac/decoder/subframe.h"
#include "flac/format.h"

namespace vemo::flac {
namespace {

constexpr size_t frame_crc_size = 2;
constexpr size_t max_frame_size = 1 << 27;  // keeps bit positions within 31 bits

void zflacd_free_ch_buf(ChannelBuffers& buffers) { buffers = {}; }

// Neither dimension shrinks, so frames that alternate between two shapes do not allocate each time.
int zflacd_alloc_ch_buf(ChannelBuffers& buffers, int block_size, int channels) {
  if (block_size <= buffers.block_size && channels <= buffers.channels) return ZFLACD_OK;
  // After 4096 samples by 2 channels, a frame of 1024 by 6 makes the buffers 4096 by 6.
  buffers.block_size = std::max(buffers.block_size, block_size);
  buffers.channels = std::max(buffers.channels, channels);
  for (AlignedBuffer<int32_t>& samples : std::span(buffers.samples).first(buffers.channels)) {
    if (samples.allocate(buffers.block_size)) continue;
    // This also zeroes the recorded shape, so a later call cannot take a half-allocated set for
    // one that is large enough.
    zflacd_free_ch_buf(buffers);
    return ZFLACD_NO_MEMORY;
  }
  return ZFLACD_OK;
}

int decode_channels(ByteReader& input, const zflacd_frm_hdr& frame, const DecodedBlock& block) {
  BitCursor bits(input.rest().first(std::min(input.remaining(), max_frame_size)));
  for (int c = 0; c < frame.channels; ++c) {
    const int result = decode_subframe(bits, frame, c, std::span(block.channel[c], block.size));
    if (result != ZFLACD_OK) return result;
  }
  // Subframes follow one another bit by bit; only the end of the last is padded. If that is bit
  // 12003, aligning gives 12008, so 1501 bytes and the 2 of the CRC are skipped.
  bits.align();
  input.skip(std::min(bits.position() / 8 + frame_crc_size, input.remaining()));

  if (frame.assignment != ChannelAssignment::independent) {
    // The assignments left_side, right_side and mid_side, 8 to 10, become 0 to 2, the order of the
    // table's entries.
    const uint32_t mode = static_cast<uint32_t>(frame.assignment) - FrameCodes::first_stereo_assignment;
    zflac_tbl_fn_recon[mode](block.channel[0], block.channel[1], block.size);
  }
  return ZFLACD_OK;
}

int zflacd_dec_frm(zflacd_ctx* decoder, ByteReader& input, zcmn_pcm_buf& pcm) {
  zflacd_frm_hdr& frame = *decoder->frame;
  int result = zflacd_bs_search_sync(input);
  if (result == ZFLACD_OK) result = zflacd_vld_fh(input, decoder->stream, frame);
  if (result == ZFLACD_OK) result = zflacd_alloc_ch_buf(decoder->buffers, frame.block_size, frame.channels);
  if (result != ZFLACD_OK) return result;

  // The block points into the handle's buffers, so what write_pcm overwrites is scratch that the
  // next frame decodes over.
  DecodedBlock block{{}, frame.block_size, frame.channels, frame.bits};
  for (int c = 0; c < frame.channels; ++c) block.channel[c] = decoder->buffers.samples[c].data();
  if (result = decode_channels(input, frame, block); result != ZFLACD_OK) return result;

  pcm.sample_rate = static_cast<int32_t>(frame.sample_rate);
  write_pcm(block, decoder->config, pcm);
  ++decoder->frame_count;
  return ZFLACD_OK;
}

// Sets `found` to what the input held.
int decode_input(zflacd_ctx* decoder, ByteReader& input, zcmn_pcm_buf* pcm, uint32_t& found) {
  const bool has_header = zflacd_vld_is_meta(input.rest());
  found = has_header ? ZFLACD_FOUND_HEADER : ZFLACD_FOUND_NOTHING;
  if (has_header) {
    zflacd_strm_info& stream = decoder->stream;
    int result = zflacd_vld_meta(input, stream);
    // Room for the largest block that the stream states spares the frames that follow an
    // allocation.
    if (result == ZFLACD_OK)
      result = zflacd_alloc_ch_buf(decoder->buffers, stream.max_block_size, stream.channels);
    if (result != ZFLACD_OK) return result;
  }
  // A call without `pcm` only looks for the stream header. Input without a frame is no error
  // either: `found` tells what there was.
  const int result = pcm ? decoder->ops.fourth(decoder, input, *pcm) : ZFLACD_NO_SYNC;
  if (result == ZFLACD_OK) found = has_header ? ZFLACD_FOUND_HEADER_AND_FRAME : ZFLACD_FOUND_FRAME;
  return result == ZFLACD_NO_SYNC ? ZFLACD_OK : result;
}

int zflacd_dec(zflacd_ctx* decoder, const zcmn_bs_buf* bitstream, zcmn_pcm_buf* pcm,
               zflacd_dec_stat* status) {
  ByteReader input(input_bytes(bitstream));
  if (input.empty()) return ZFLACD_INVALID;
  zflacd_dec_stat outcome{};
  const int result = decode_input(decoder, input, pcm, outcome.status);
  outcome.frame_count = decoder->frame_count;
  if (result != ZFLACD_OK) {
    // After a failure the caller sees no bytes consumed, even if the reader has moved on.
    outcome.status = ZFLACD_FOUND_NOTHING;
  } else {
    outcome.has_pcm = outcome.status == ZFLACD_FOUND_FRAME;
    outcome.bytes_consumed = bitstream->count - input.remaining();
    if (pcm) {
      outcome.channels = pcm->channels;
      outcome.bits = pcm->bits;
      outcome.sample_rate = pcm->sample_rate;
    }
  }
  store(status, outcome);
  return result;
}

int zflacd_ready(zflacd_ctx* decoder) {
  decoder->frame = make_aligned<zflacd_frm_hdr>();
  return decoder->frame ? ZFLACD_OK : ZFLACD_NO_MEMORY;
}

void zflacd_flush(zflacd_ctx* decoder) {
  zflacd_free_ch_buf(decoder->buffers);
  decoder->frame.reset();
}

}  // namespace

int zflacd_platform_init(zflacd_ctx& decoder) {
  if (decoder.config.platform != 0 || !is_known_layout(decoder.config)) return ZFLACD_UNSUPPORTED;
  decoder.ops = {zflacd_ready, zflacd_flush, zflacd_dec, zflacd_dec_frm};
  return ZFLACD_OK;
}

// Clearing the operations makes a second call do nothing.
void zflacd_platform_deinit(zflacd_ctx& decoder) {
  if (decoder.ops.flush) decoder.ops.flush(&decoder);
  decoder.ops = {};
}

Bytes input_bytes(const zcmn_bs_buf* input) {
  // Unusable input becomes empty input, which zflacd_dec answers with ZFLACD_INVALID.
  const bool is_usable = input && input->data && input->count <= INT32_MAX;
  return is_usable ? Bytes(input->data, input->count) : Bytes();
}

}  // namespace vemo::flac
