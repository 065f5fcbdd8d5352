/*
 * Exposes the FLAC decoder as plain functions on a handle. Creation needs zflac_init to have run,
 * then installs the operations and lets them allocate; decoding checks the handle and passes on to
 * the installed operation. zflacd_info stands apart: it reads the parameters straight from the
 * input and ignores the handle.
 */
#include <atomic>

#include "flac/decoder/decoder.h"
#include "vemo/flac.h"

using namespace vemo;
using namespace vemo::flac;

namespace {

std::atomic<bool> zflac_inited;

// A null `decoder` means that its allocation failed. The configuration is copied before
// zflacd_platform_init, which checks it there and installs the `ready` that is called last.
int set_up(zflacd_ctx* decoder, const zflacd_cfg* config) {
  if (!zflac_inited) return ZFLACD_NOT_INITIALISED;
  if (!decoder) return ZFLACD_NO_MEMORY;
  if (!config) return ZFLACD_UNSUPPORTED;
  decoder->config = *config;
  const int result = zflacd_platform_init(*decoder);
  return result == ZFLACD_OK ? decoder->ops.ready(decoder) : result;
}

int params_of_header(ByteReader input, zflacd_params& params) {
  zflacd_strm_info stream;
  const int result = zflacd_vld_meta(input, stream);
  if (result == ZFLACD_OK) params = {ZFLACD_FOUND_HEADER, stream.channels, stream.bits, stream.sample_rate};
  return result;
}

// With no stream header to refer to, a frame that leaves its sample rate or sample width to
// STREAMINFO is refused by zflacd_vld_fh.
int params_of_frame(ByteReader input, zflacd_params& params) {
  zflacd_frm_hdr frame;
  int result = zflacd_bs_search_sync(input);
  if (result == ZFLACD_OK) result = zflacd_vld_fh(input, {}, frame);
  if (result != ZFLACD_OK) return result;
  params = {ZFLACD_FOUND_FRAME, static_cast<uint32_t>(frame.channels), static_cast<uint32_t>(frame.bits),
            frame.sample_rate};
  return ZFLACD_OK;
}

}  // namespace

int zflac_init() {
  zflac_inited = true;
  return ZFLACD_OK;
}

// The module holds nothing outside its handles.
void zflac_deinit() {}

zflacd_ctx* zflacd_create(const zflacd_cfg* config, int32_t* error) {
  AlignedOwned<zflacd_ctx> decoder = make_aligned<zflacd_ctx>();
  const int result = set_up(decoder.get(), config);
  return finish_create(std::move(decoder), result, error);
}

void zflacd_delete(zflacd_ctx* decoder) { delete_handle<AlignedHeap>(decoder); }

int zflacd_decode(zflacd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm, zflacd_dec_stat* status) {
  if (!is_valid(decoder)) return ZFLACD_BAD_HANDLE;
  return decoder->ops.dec(decoder, input, pcm, status);
}

int zflacd_reset(zflacd_ctx* /*decoder*/) { return ZFLACD_OK; }

int zflacd_info(zflacd_ctx* /*decoder*/, const zcmn_bs_buf* input, zflacd_params* params) {
  if (!input || !params) return ZFLACD_INVALID;
  *params = {ZFLACD_FOUND_NOTHING, 0, 0, 0};
  const Bytes bytes = input_bytes(input);
  return zflacd_vld_is_meta(bytes) ? params_of_header(ByteReader(bytes), *params)
                                   : params_of_frame(ByteReader(bytes), *params);
}
