// The way of one block through the decoder.
#include "aac/decoder/context.h"
#include "aac/decoder/coupling.h"
#include "aac/decoder/dequantise.h"
#include "aac/decoder/raw_block.h"
#include "aac/decoder/tns.h"

namespace vemo::aac {
namespace {

// Both records are cleared before parsing, so that a block does not inherit side information from
// the one before. zaacd_info comes through here too and so replaces the block held in `work`.
int parse_block(zaacd_ctx& decoder, BitCursor& bits) {
  RawBlock& block = decoder.work->block;
  block.clear();
  decoder.sbr.frame.clear();
  return zaacd_vld({Purpose::decoding, decoder.config.sample_rate, &decoder.sbr}, bits, decoder.elements,
                   block);
}

// Takes the stream's shape from the first block, and holds the later ones to it.
int check_shape(zaacd_ctx& decoder) {
  const RawBlock& block = decoder.work->block;
  StreamShape& shape = decoder.shape;
  const bool is_mono = block.channel_count == 1;
  // A stream that began with SBR must carry it in each block. The reverse is not an error: has_sbr
  // is set from the first block only, so SBR that turns up later leaves the output at the core
  // rate.
  if (shape.has_sbr && !block.has_sbr) return ZAAC_MALFORMED;
  if (!shape.is_known) {
    shape = {.is_known = true, .has_sbr = block.has_sbr, .has_ps = is_mono && block.has_ps};
    // Set before the comparison at the end, which the first block therefore passes.
    decoder.elements.channel_count = block.channel_count;
  }
  // Parametric Stereo may start later, and a caller who wants stereo loses nothing if it never does.
  if (decoder.config.channel_mode == ZAACD_STEREO && shape.has_sbr && is_mono) shape.has_ps = true;
  // A change in the number of channels is refused, since later stages keep state for each slot.
  return block.channel_count == decoder.elements.channel_count ? ZAAC_OK : ZAAC_MALFORMED;
}

// From the bits of a frame to its quantised lines and side information.
int read_frame(zaacd_ctx& decoder, BitCursor& bits) {
  // A BSAC frame skips check_shape, so it leaves the stream's shape as it was.
  if (decoder.config.bsac) return bsac::zaacd_bsac(decoder.bsac, decoder.config, bits, decoder.work->block);
  // The shape becomes known only after a block has parsed, so a failed first block leads to a
  // fresh SBR state at the next try.
  if (!decoder.shape.is_known) zaacd_sbr_init_state(decoder.sbr);
  if (const int result = parse_block(decoder, bits)) return result;
  return check_shape(decoder);
}

// Spectral processing, in the order of ISO/IEC 14496-3, 4.1.1.1.
void zaacd_sp(zaacd_ctx& decoder) {
  RawBlock& block = decoder.work->block;
  SignalState& signal = decoder.signal;
  if (decoder.config.bsac) {
    bsac::apply_band_tools(block.decoded(), decoder.bsac.noise, signal.noise);
  } else {
    apply_band_tools(block, signal.noise);
  }
  zaacd_mix_cc(CouplingPoint::before_tns, decoder.elements, block);
  for (int slot = 0; slot < block.channel_count; ++slot) {
    Channel& channel = block.channels[slot];
    // Prediction comes before the TNS decoding filter because zaacd_ltp passes its prediction
    // through the encoding filter. The sum is then in the filtered domain, and the decoding below
    // undoes the filter for both parts. Slots beyond the first two have no history to predict
    // from.
    if (slot < max_ltp_channels) {
      zaacd_ltp(signal.ltp_histories[slot], signal.filter_bank.slots[slot].shape, channel,
                decoder.work->scratch);
    }
    zaacd_tns_decode_frame(channel.stream, channel.values.data());
  }
  zaacd_mix_cc(CouplingPoint::after_tns, decoder.elements, block);
}

// From quantised lines to 1,024 samples in each slot.
void synthesise_core(zaacd_ctx& decoder) {
  zaacd_work& work = *decoder.work;
  if (decoder.config.bsac) {
    bsac::dequantise(work.block.decoded());
  } else {
    zaacd_iq(work.block, work.scratch.data());
  }
  zaacd_sp(decoder);
  zaacd_itf(work.block, decoder.elements, decoder.signal.filter_bank, work.scratch);
  // Runs after zaacd_itf, when the block's values are time samples and the filter bank holds the
  // new overlap, and before SBR works on the block. The result is ignored because a block of more
  // than two channels simply has no LTP history.
  zaacd_ltp_update_x_rec(work.block, decoder.signal.filter_bank, decoder.signal.ltp_histories);
}

int extend_bandwidth(zaacd_ctx& decoder, OutputFrame& frame) {
  const uint32_t mode = decoder.config.sbr_mode;
  if (mode == ZAACD_NO_SBR) return ZAAC_OK;
  // The mode is checked before the stream's shape, so an unknown mode fails even for a stream
  // without SBR.
  if (mode != ZAACD_SBR_AND_PS && mode != ZAACD_SBR_ONLY) return ZAAC_BAD_STATE;
  if (!decoder.shape.has_sbr) return ZAAC_OK;
  RawBlock& block = decoder.work->block;
  // Goes by the shape and not by the block, so a mono stream whose caller wants stereo takes this
  // path even while no Parametric Stereo data has arrived.
  if (mode == ZAACD_SBR_AND_PS && decoder.shape.has_ps) {
    process_with_ps(decoder.sbr, block);
  } else {
    zaacd_sbr_proc_ch(decoder.sbr, block);
  }
  // A core frame of 1,024 samples at 24,000 Hz becomes 2,048 samples at 48,000 Hz.
  frame.length *= 2;
  frame.sample_rate *= 2;
  // Read again here because the block may have gained a channel from Parametric Stereo.
  frame.channels = block.channel_count;
  return ZAAC_OK;
}

// `frame` is a copy, so the map and the widened channel count do not reach zaacd_decode, which
// takes the channels for its status from `pcm`.
int deliver(zaacd_ctx& decoder, OutputFrame frame, zcmn_pcm_buf& pcm) {
  frame.map = decoder.elements.channel_map();
  if (decoder.config.layout == ZAACD_INTERLEAVED && frame.channels > 2) frame.channels = max_slots;
  return zaacd_recon(decoder.config, frame, decoder.work->block, decoder.work->planes, pcm);
}

}  // namespace
}  // namespace vemo::aac

using namespace vemo;
using namespace vemo::aac;

// Reads one frame, synthesises it at the core rate, extends it if the stream has SBR and writes
// PCM. A failure at any step returns before `status` is written, so its frame count and bytes
// consumed stay as they were. The count is carried on from the caller's `status`, which must
// therefore be initialised and kept between calls.
int zaacd_decode(zaacd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm, zcmn_dec_stat* status) {
  if (!is_valid(decoder) || !input || !pcm || !status) return ZAAC_BAD_STATE;
  BitCursor bits = bits_of(*input);
  // These early returns rely on ZAAC_OK being zero: any other result ends the call.
  if (const int result = read_frame(*decoder, bits)) return result;
  synthesise_core(*decoder);
  OutputFrame frame = {frame_length, decoder->config.sample_rate, decoder->work->block.channel_count,
                       slot_order};
  if (const int result = extend_bandwidth(*decoder, frame)) return result;
  if (const int result = deliver(*decoder, frame, *pcm)) return result;
  *status = {.has_pcm = 1,
             .bytes_consumed = bytes_consumed(bits, *input),
             .frame_count = status->frame_count + 1,
             .channels = static_cast<uint32_t>(pcm->channels),
             .bits = static_cast<uint32_t>(pcm->bits),
             .sample_rate = frame.sample_rate};
  return ZAAC_OK;
}

// Parses a block without synthesising it or fixing the stream's shape, and reports what the block
// signals, whatever sbr_mode says. With BSAC the answer comes from the configuration and the input
// is not read.
int zaacd_info(zaacd_ctx* decoder, const zcmn_bs_buf* input, zaacd_stream_info* info) {
  if (!is_valid(decoder) || !input || !info) return ZAAC_BAD_STATE;
  const zaacd_cfg& config = decoder->config;
  if (config.sample_rate == 0) return ZAAC_UNSUPPORTED;
  if (config.bsac) {
    *info = {config.channels, config.sample_rate, false, false};
    return ZAAC_OK;
  }
  BitCursor bits = bits_of(*input);
  if (const int result = parse_block(*decoder, bits)) return result;
  const RawBlock& block = decoder->work->block;
  *info = {.channels = block.has_ps ? 2 : static_cast<uint32_t>(block.channel_count),
           .sample_rate = block.has_sbr ? 2 * config.sample_rate : config.sample_rate,
           .has_sbr = block.has_sbr,
           .has_ps = block.has_ps};
  return ZAAC_OK;
}
