// One decode call: from the caller's bytes to the first samples that come of them.
#include <algorithm>

#include "wma/decoder.h"

namespace vemo::wma {
namespace {

// The bytes of one call and how far the packet reader has got in them. Bytes before `taken` are
// with the reader already, so `taken` only grows while the call lasts.
struct Payload {
  Bytes bytes;
  size_t taken;  // by the packet reader
};

// Hands the packet reader its next piece.
Status zwmad_payload_next(zwmad_dec_obj& dec, Payload& payload) {
  const StreamParams& stream = dec.audio.stream;
  // The piece ends with the current packet or the payload, whichever comes first. The caller has
  // checked that bytes are left, since the reader must be given at least one.
  const size_t size = std::min<size_t>(bytes_wanted(dec.bsr, stream), payload.bytes.size() - payload.taken);
  const Attached attached = zwmad_bsr_attch(dec.bsr, stream, payload.bytes.subspan(payload.taken, size));
  payload.taken += size;
  // What the decoder carries over from earlier packets does not lead into this one, so it is
  // dropped before anything more is decoded.
  if (attached == Attached::after_loss) zwmad_aud_reset(dec);
  return attached == Attached::unusable ? report_corruption() : Status::ok;
}

// Status::need_input when the payload is used up first.
Status decode_until_ready(zwmad_dec_obj& dec, Payload& payload) {
  Status status = Status::ok;
  do {
    status = decode_next_subframe(dec);
    // A shortage of input is made good with one piece, and the subframe is tried again. The status
    // stays need_input only when the payload has nothing left.
    if (status == Status::need_input && payload.taken < payload.bytes.size()) {
      status = zwmad_payload_next(dec, payload);
    }
  } while (status == Status::ok && dec.audio.store->ready() == 0);
  return status;
}

void drop_packet(zwmad_dec_obj& dec) {
  zwmad_bsr_sup_pktloss(dec.bsr);
  zwmad_aud_reset(dec);
}

int decode_payload(zwmad_ctx& handle, Payload& payload, zcmn_pcm_buf& output) {
  zwmad_dec_obj& dec = *handle.dec_obj;
  Status status = Status::ok;
  while (status == Status::ok) {
    // Samples left in the store by an earlier call go out before anything new is decoded. If the
    // store hands over none in spite of that, decoding goes on.
    if (dec.audio.store->ready() > 0) {
      status = zwmad_recon(dec.output, dec.audio, output);
      if (status != Status::ok) drop_packet(dec);
      if (status != Status::ok || output.samples[0] > 0) return public_code(status);
    }
    status = decode_until_ready(dec, payload);
  }
  if (status == Status::corrupt) drop_packet(dec);
  // Damage costs only the packet: the call succeeds without samples. Any other failure sets
  // `stopped`, and while that is set zwmad_dec() decodes nothing.
  if (status == Status::corrupt || status == Status::need_input) return ZWMAD_OK;
  handle.payload.stopped = true;
  return status == Status::out_of_range ? ZWMAD_OUT_OF_RANGE : ZWMAD_FRAME_FAILED;
}

// After a call with samples: the unread bytes, and at least one if more samples may come without more input.
size_t bytes_to_hold(const zwmad_dec_obj& dec, const Payload& payload) {
  const bool is_drained =
      dec.driver.state == FrameState::next_packet && !dec.bsr.unvisited && dec.audio.store->ready() == 0;
  // With 20 unread bits 2 bytes are held, and with 5 bits still 1. The limit of `taken` keeps the
  // count of consumed bytes from going below zero.
  return is_drained ? 0 : std::min<size_t>(std::max(dec.bsr.bits.available() / 8, 1), payload.taken);
}

}  // namespace

int zwmad_dec(zwmad_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* output, zwmad_dec_stat* status) {
  if (!input || !output || !status || input->count > ZWMAD_MAX_PAYLOAD ||
      (input->count > 0 && !input->data)) {
    return ZWMAD_BAD_ARGUMENT;
  }
  std::ranges::fill(output->samples, 0);
  std::ranges::fill(output->bytes, 0);
  if (!handle->dec_obj) return ZWMAD_NOT_READY;
  if (!has_room(handle->dec_obj->output, *output)) return ZWMAD_BAD_ARGUMENT;

  zwmad_payload_state& state = handle->payload;
  // The caller passes held bytes again at the front of its input, and they are skipped because the
  // reader has them. If 10 are held and only 4 come, `taken` starts at 4 and the other 6 stay owed
  // in `held_beyond`.
  Payload payload = {Bytes(input->data, input->count), std::min<size_t>(state.held, input->count)};
  const size_t held_beyond = state.held - payload.taken;
  const int result = state.stopped ? ZWMAD_STOPPED : decode_payload(*handle, payload, *output);

  const bool has_pcm = output->samples[0] > 0;
  const size_t held = has_pcm ? bytes_to_hold(*handle->dec_obj, payload) : 0;
  state.held = held + held_beyond;
  status->has_pcm = has_pcm;
  // If 100 bytes were taken and 2 are held, 98 count as consumed, and the next input has to begin
  // with those 2.
  status->bytes_consumed = static_cast<uint32_t>(payload.taken - held);
  status->frame_count += has_pcm;
  return result;
}

}  // namespace vemo::wma
