// The public interface, and the making of a decoder.
#include <atomic>

#include "wma/decoder.h"
#include "wma/lossless/frame_store.h"
#include "wma/lossless/lossless_decoder.h"
#include "wma/overlap_ring.h"
#include "wma/standard/standard_decoder.h"

namespace vemo::wma {
namespace {

std::atomic<bool> zwma_inited;

int zwmad_alloc_dec_obj(zwmad_ctx* handle) {
  handle->dec_obj = make_aligned<zwmad_dec_obj>();
  return handle->dec_obj ? ZWMAD_OK : ZWMAD_NO_MEMORY;
}

// Frees the decoding state but not the handle. Until the object is made again, zwmad_reset answers
// ZWMAD_NOT_READY.
void zwmad_flush(zwmad_ctx* handle) { handle->dec_obj.reset(); }

// Lossless streams get a frame store and no transform. For the others the transform is allocated
// first, sized by the frame, and then the pro or standard decoder is made; `tables` matters to pro
// alone.
Status create_coding(zwmad_dec_obj& dec, const pro::TableSet* tables) {
  zwmad_audio_obj& audio = dec.audio;
  if (audio.stream.coding == Coding::lossless) {
    WMA_TRY(lossless::create_frame_store(audio));
    return lossless::create_decoder(audio, dec.subframes);
  }
  if (!audio.transform.allocate(audio.stream.frame_size)) return Status::no_memory;
  WMA_TRY(audio.stream.coding == Coding::pro ? pro::create_decoder(audio, tables, dec.subframes)
                                             : standard::create_decoder(audio, dec.subframes));
  // A decoder that has set up a store of its own keeps it; the overlap ring is made only where
  // none exists.
  return audio.store ? Status::ok : create_overlap_ring(audio);
}

// The order matters: the stream parameters come first, because the layout, the coding, the output
// and the bit reader are all set up from them. The audio state is reset last, once everything it
// covers has been made.
Status set_up(zwmad_ctx& handle, const zwmad_initdsc& descriptor, const pro::TableSet* tables) {
  handle.ops = {.ready = zwmad_alloc_dec_obj, .flush = zwmad_flush, .dec = zwmad_dec};
  if (handle.ops.ready(&handle) != ZWMAD_OK) return Status::no_memory;
  zwmad_dec_obj& dec = *handle.dec_obj;
  StreamParams& stream = dec.audio.stream;
  WMA_TRY(derive_stream_params(descriptor, stream));
  dec.audio.decoded_layout = {stream.channels, stream.channel_mask};
  WMA_TRY(create_coding(dec, tables));
  WMA_TRY(set_up_output(dec.output, descriptor, dec.audio));
  WMA_TRY(zwmad_bsr_init(dec.bsr, stream));
  zwmad_aud_reset(dec);
  return Status::ok;
}

}  // namespace

// A descriptor that is missing or not acceptable gives null before anything is allocated, and
// `error` is then not written.
zwmad_ctx* create_decoder(const zwmad_initdsc* descriptor, const pro::TableSet* tables, int32_t* error) {
  if (!descriptor || !is_acceptable(*descriptor)) return nullptr;
  auto handle = make_aligned<zwmad_ctx>();
  const Status status = handle ? set_up(*handle, *descriptor, tables) : Status::no_memory;
  return finish_create(std::move(handle), public_code(status), error);
}

}  // namespace vemo::wma

using namespace vemo;

int zwma_init() {
  wma::zwma_inited = true;
  return ZWMAD_OK;
}

void zwma_deinit() { wma::zwma_inited = false; }

zwmad_ctx* zwmad_create(const zwmad_initdsc* descriptor, int32_t* error) {
  return wma::create_decoder(descriptor, nullptr, error);
}

void zwmad_delete(zwmad_ctx* handle) {
  // The decoding state goes first, through the handle's own operation, while the handle still
  // exists. The check comes before it because `ops` is read from the handle.
  if (is_valid(handle) && handle->ops.flush) handle->ops.flush(handle);
  delete_handle<AlignedHeap>(handle);
}

// Prepares for new input without allocating the decoder again: the payload is dropped, the audio
// state is reset, and the bit reader starts over from the stream parameters derived at creation.
int zwmad_reset(zwmad_ctx* handle) {
  if (!is_valid(handle)) return ZWMAD_BAD_ARGUMENT;
  if (!handle->dec_obj) return ZWMAD_NOT_READY;
  wma::zwmad_dec_obj& dec = *handle->dec_obj;
  handle->payload = {};
  wma::zwmad_aud_reset(dec);
  return wma::public_code(wma::zwmad_bsr_init(dec.bsr, dec.audio.stream));
}

int zwmad_decode(zwmad_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* output, zwmad_dec_stat* status) {
  if (!is_valid(handle)) return ZWMAD_BAD_ARGUMENT;
  return handle->ops.dec ? handle->ops.dec(handle, input, output, status) : ZWMAD_NO_OPERATION;
}
