// The life of a decoder: create, reset, delete.
#include "aac/decoder/context.h"
#include "aac/library.h"

namespace vemo::aac {
namespace {

// Allocates the working memory that decoding dereferences without a test, so a decoder is usable
// only after this succeeds.
int zaacd_ready(zaacd_ctx* decoder) {
  decoder->work = make_aligned<zaacd_work>();
  return decoder->work ? ZAAC_OK : ZAAC_NO_MEMORY;
}

void zaacd_flush(zaacd_ctx* decoder) { decoder->work.reset(); }

int zaacd_platform_init(zaacd_ctx& decoder) {
  if (decoder.config.platform != 0) return ZAAC_UNSUPPORTED;
  // The table has to be filled before prepare can call `ready` through it.
  decoder.ops = {.ready = zaacd_ready, .flush = zaacd_flush};
  return ZAAC_OK;
}

void zaacd_platform_deinit(zaacd_ctx& decoder) { decoder.ops = {}; }

void zaacd_free_all(zaacd_ctx* decoder) { delete_handle<AlignedHeap>(decoder); }

int prepare(zaacd_ctx& decoder, const zaacd_cfg& config) {
  // The configuration is copied, so the caller's need not outlive the call.
  decoder.config = config;
  if (!decoder.sbr.allocate(config.sbr_mode)) return ZAAC_NO_MEMORY;
  if (const int result = zaacd_platform_init(decoder)) return result;
  return decoder.ops.ready(&decoder);
}

}  // namespace
}  // namespace vemo::aac

using namespace vemo;
using namespace vemo::aac;

zaacd_ctx* zaacd_create(const zaacd_cfg* config, int32_t* error) {
  if (!zaac_inited) return finish_create(AlignedOwned<zaacd_ctx>(), ZAAC_BAD_STATE, error);
  if (!config) return finish_create(AlignedOwned<zaacd_ctx>(), ZAAC_UNSUPPORTED, error);
  AlignedOwned<zaacd_ctx> decoder = make_aligned<zaacd_ctx>();
  const int result = decoder ? prepare(*decoder, *config) : ZAAC_NO_MEMORY;
  return finish_create(std::move(decoder), result, error);
}

void zaacd_delete(zaacd_ctx* decoder) {
  if (!is_valid(decoder)) return;
  // The working memory is released through `ops`, so this must come before the table is cleared,
  // and the decoder itself goes last.
  decoder->ops.flush(decoder);
  zaacd_platform_deinit(*decoder);
  zaacd_free_all(decoder);
}

void zaacd_reset(zaacd_ctx* decoder) {
  if (!is_valid(decoder)) return;
  // The configuration and the known shape survive a reset. SBR is initialised here because
  // read_frame does so only while the shape is unknown.
  decoder->signal = {};
  zaacd_sbr_init_state(decoder->sbr);
}
