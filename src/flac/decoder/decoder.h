// The decoder's handle and its operations. The int results are ZFLACD_ codes.
#pragma once

#include <array>
#include <cstdint>

#include "common/bytes.h"
#include "common/decoder_ops.h"
#include "common/handle.h"
#include "flac/decoder/headers.h"
#include "vemo/flac.h"

namespace vemo::flac {

// Decodes the first frame of `input` and consumes up to its end.
using DecodeFrame = int(zflacd_ctx* decoder, ByteReader& input, zcmn_pcm_buf& pcm);

// They grow as frames need it.
struct ChannelBuffers {
  std::array<AlignedBuffer<int32_t>, max_channels> samples;
  int block_size = 0;
  int channels = 0;
};

// The first installs the operations; the second frees the working memory and clears them.
int zflacd_platform_init(zflacd_ctx& decoder);
void zflacd_platform_deinit(zflacd_ctx& decoder);

// Empty when there is no input.
Bytes input_bytes(const zcmn_bs_buf* input);

}  // namespace vemo::flac

struct zflacd_ctx : vemo::Handle<vemo::magic_word("FLCD")> {
  ~zflacd_ctx() { vemo::flac::zflacd_platform_deinit(*this); }

  zflacd_cfg config{};
  vemo::zcmn_dec_ops<zflacd_ctx, zflacd_dec_stat, vemo::flac::DecodeFrame> ops;
  vemo::flac::zflacd_strm_info stream;
  vemo::AlignedOwned<vemo::flac::zflacd_frm_hdr> frame;
  vemo::flac::ChannelBuffers buffers;
  uint32_t frame_count = 0;
};
