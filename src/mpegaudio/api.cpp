// The module's flag and the life of a decoder handle.
#include <atomic>

#include "common/decoder_ops.h"
#include "common/handle.h"
#include "mpegaudio/decoder.h"
#include "vemo/mpegaudio.h"

using namespace vemo;

// Guards a Decoder behind a handle and reaches it through a table of operations chosen by
// platform. zmp123_init must come first; zmp123d_create then copies the configuration, and prepare
// checks it, fills the table and calls ready, which allocates the Decoder. Decoding and reset
// check their arguments and go through the table, and the destructor releases the Decoder through
// flush.
struct zmp123d_ctx : Handle<magic_word("MP3D")> {
  explicit zmp123d_ctx(const zmp123d_cfg& initial) : config(initial) {}
  ~zmp123d_ctx();

  AlignedOwned<mpegaudio::Decoder> decoder;
  zmp123d_cfg config;
  zcmn_dec_ops<zmp123d_ctx> ops;
};

namespace {

// Stays set once zmp123_init has run, since zmp123_deinit leaves it alone.
std::atomic<bool> zmp123_inited = false;

int zmp123d_ready(zmp123d_ctx* handle) {
  handle->decoder = make_aligned<mpegaudio::Decoder>(handle->config);
  return handle->decoder ? ZMP123D_OK : ZMP123D_NO_MEMORY;
}

void zmp123d_flush(zmp123d_ctx* handle) { handle->decoder.reset(); }

int zmp123d_dec(zmp123d_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm, zcmn_dec_stat* status) {
  if (!input->data || input->count == 0) return ZMP123D_BAD_FRAME;
  return handle->decoder->decode({input->data, input->count}, *pcm, *status);
}

int zmp123d_rst(zmp123d_ctx* handle) {
  handle->decoder->zmp123d_clear_state();
  return ZMP123D_OK;
}

int zmp123d_platform_init(zmp123d_ctx& handle, uint32_t platform) {
  if (platform != 0) return ZMP123D_UNSUPPORTED;
  // The order has to match the members of the table: zmp123d_reset reaches zmp123d_rst through
  // `fourth`.
  handle.ops = {zmp123d_ready, zmp123d_flush, zmp123d_dec, zmp123d_rst, platform};
  return ZMP123D_OK;
}

void zmp123d_platform_deinit(zmp123d_ctx& handle) { handle.ops = {}; }

// The limits are checked before anything is allocated, and the table is filled before ready is
// called through it.
int prepare(zmp123d_ctx& handle) {
  if (handle.config.channels > 2 || handle.config.sample_bytes > 2) return ZMP123D_UNSUPPORTED;
  const int result = zmp123d_platform_init(handle, handle.config.platform);
  return result == ZMP123D_OK ? handle.ops.ready(&handle) : result;
}

}  // namespace

zmp123d_ctx::~zmp123d_ctx() {
  // A handle that prepare turned down before the table was filled has no flush to call.
  if (ops.flush) ops.flush(this);
  zmp123d_platform_deinit(*this);
}

// All tables are constant, so there is nothing to set up or to take down.
int zmp123_init() {
  zmp123_inited = true;
  return ZMP123D_OK;
}

void zmp123_deinit() {}

zmp123d_ctx* zmp123d_create(const zmp123d_cfg* config, int32_t* error) {
  if (!zmp123_inited) return finish_create(AlignedOwned<zmp123d_ctx>(), ZMP123D_NOT_INITIALISED, error);
  if (!config) return finish_create(AlignedOwned<zmp123d_ctx>(), ZMP123D_UNSUPPORTED, error);
  AlignedOwned<zmp123d_ctx> handle = make_aligned<zmp123d_ctx>(*config);
  const int result = handle ? prepare(*handle) : ZMP123D_NO_MEMORY;
  return finish_create(std::move(handle), result, error);
}

// The heap has to be the one that make_aligned took the handle from in zmp123d_create.
void zmp123d_delete(zmp123d_ctx* handle) { delete_handle<AlignedHeap>(handle); }

int zmp123d_decode(zmp123d_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm, zcmn_dec_stat* status) {
  // Null outputs count as a bad handle, a null input as a bad frame; zmp123d_dec then refuses
  // input without data.
  if (!is_valid(handle) || !pcm || !status) return ZMP123D_BAD_HANDLE;
  return input ? handle->ops.dec(handle, input, pcm, status) : ZMP123D_BAD_FRAME;
}

int zmp123d_reset(zmp123d_ctx* handle) {
  return is_valid(handle) ? handle->ops.fourth(handle) : ZMP123D_BAD_HANDLE;
}
