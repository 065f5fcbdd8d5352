/*
 * Implements the C interface of the Vorbis decoder around one context per stream. Calls go through
 * the context's table of operations to zvorbisd_dec, which takes packets as headers until a setup
 * is there and as audio from then on. An audio packet is parsed, turned into spectra, transformed
 * and overlapped with the block before, and then written as PCM. Headers and overlap last from
 * packet to packet, while `work` carries one packet's data between these stages.
 */
#include <atomic>

#include "common/decoder_ops.h"
#include "common/handle.h"
#include "ogg/decoder/audio_packet.h"
#include "ogg/decoder/output.h"
#include "ogg/decoder/synthesis.h"
#include "vemo/vorbis.h"

using namespace vemo;
using namespace vemo::vorbis;

struct zvorbisd_ctx : Handle<magic_word("VORD")> {
  zvorbisd_cfg config{};
  zcmn_dec_ops<zvorbisd_ctx> ops;
  // Allocated by ready and released by flush, apart from the context itself.
  AlignedOwned<zvorbisd_work> work;
  uint32_t packet_count = 0;
  Headers headers;
  Overlap overlap;
};

namespace {

std::atomic<bool> zvorbis_inited = false;

int ready(zvorbisd_ctx* decoder) {
  decoder->work = make_aligned<zvorbisd_work>();
  return decoder->work ? ZVORBISD_OK : ZVORBISD_NO_MEMORY;
}

void flush(zvorbisd_ctx* decoder) { decoder->work.reset(); }

int decode_audio(zvorbisd_ctx& decoder, zvorbis_bsr& bits, zcmn_pcm_buf* pcm, zcmn_dec_stat& status) {
  zvorbisd_work& work = *decoder.work;
  // A packet that fails here leaves the overlap as it was.
  if (const int result = zvorbisd_vld_audio_pkt(decoder.headers, bits, work); result != ZVORBISD_OK) {
    return result;
  }
  zvorvisd_sp_recon(decoder.headers, work);
  const int count = zvorbisd_itf(decoder.headers, decoder.overlap, work);
  // The transform runs even without a PCM buffer, so that the next packet still finds its
  // predecessor to overlap with.
  if (!pcm) return ZVORBISD_OK;

  zvorbisd_recon(count, decoder.headers.stream, work, decoder.config, *pcm);
  // The first audio packet of a stream only primes the overlap and yields no samples. has_pcm then
  // stays 0 and the format fields are left alone.
  if (count > 0) {
    status.has_pcm = 1;
    status.frame_count = decoder.packet_count;
    status.channels = pcm->channels;
    status.bits = pcm->bits;
    status.sample_rate = pcm->sample_rate;
  }
  return ZVORBISD_OK;
}

int zvorbisd_dec(zvorbisd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm, zcmn_dec_stat* status) {
  // A null data pointer counts as an empty packet, whatever its count says.
  const Bytes packet(input->data, input->data ? input->count : 0);
  zvorbis_bsr bits = zvorbis_bsr_init(packet);
  status->has_pcm = 0;
  const int result = decoder->headers.setup ? decode_audio(*decoder, bits, pcm, *status)
                                            : zvorbisd_vld_hdr_pkt(bits, decoder->headers);
  // A byte read in part counts as consumed: with 13 bits left of 10 bytes, 13 / 8 = 1 is unread
  // and 9 are reported.
  status->bytes_consumed = static_cast<uint32_t>(packet.size() - bits.bits_left() / 8);
  // Counts headers and failed packets too. It comes after decoding, so frame_count is the packet's
  // number from 0.
  ++decoder->packet_count;
  return result;
}

int start(zvorbisd_ctx& decoder, const zvorbisd_cfg* config) {
  if (!config || config->platform != 0 || !is_known_output(*config)) return ZVORBISD_UNSUPPORTED;
  decoder.config = *config;
  decoder.ops = {.ready = ready, .flush = flush, .dec = zvorbisd_dec};
  return decoder.ops.ready(&decoder);
}

}  // namespace

int zvorbis_init(void) {
  zvorbis_inited = true;
  return ZVORBISD_OK;
}

// All tables are constant, so there is nothing to release.
void zvorbis_deinit(void) {}

zvorbisd_ctx* zvorbisd_create(const zvorbisd_cfg* config, int32_t* error) {
  auto decoder = make_aligned<zvorbisd_ctx>();
  const int result = decoder ? start(*decoder, config) : ZVORBISD_NO_MEMORY;
  return finish_create(std::move(decoder), result, error);
}

void zvorbisd_delete(zvorbisd_ctx* decoder) {
  if (is_valid(decoder)) decoder->ops.flush(decoder);
  delete_handle<AlignedHeap>(decoder);
}

int zvorbisd_decode(zvorbisd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm,
                    zcmn_dec_stat* status) {
  // `pcm` may be null, but zvorbisd_dec uses the other pointers without a check.
  if (!is_valid(decoder) || !input || !status) return ZVORBISD_BAD_HANDLE;
  return decoder->ops.dec(decoder, input, pcm, status);
}

void zvorbisd_reset(zvorbisd_ctx* decoder) {
  // The headers and the packet count stay, so audio packets can follow at once, as after a seek.
  if (is_valid(decoder)) decoder->overlap.tail_size = 0;
}
