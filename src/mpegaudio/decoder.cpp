/*
 * Decodes one frame per call: it checks the header, unpacks the layer's data into samples_, runs
 * the synthesis over them in place and writes PCM. The last accepted header, the Layer III state
 * and the synthesis history carry over between calls, so frames must come in stream order.
 */
#include "mpegaudio/decoder.h"

#include "mpegaudio/layer12.h"
#include "mpegaudio/output.h"

namespace vemo::mpegaudio {

int Decoder::decode(Bytes input, zcmn_pcm_buf& pcm, zcmn_dec_stat& status) {
  status = {};
  const std::optional<MpegHeader> header = zmp123d_vld_fh(input);
  if (!header) {
    // Lets the caller step over a damaged frame by the length of the last accepted one; before the
    // first there is no length to offer.
    status.bytes_consumed = last_header_ ? last_header_->frame_bytes() : 0;
    return ZMP123D_BAD_FRAME;
  }
  const uint32_t length = header->frame_bytes();
  // Nothing is consumed or remembered, so the same frame can be passed again with more data.
  if (input.size() < length) return ZMP123D_BAD_FRAME;
  last_header_ = header;

  switch (zmp123d_vld_adata(*header, input.first(length))) {
    case Outcome::bad_side_info: return ZMP123D_BAD_SIDE_INFO;
    case Outcome::overrun: return ZMP123D_BAD_FRAME;
    case Outcome::reservoir_full: status.bytes_consumed = length; return ZMP123D_NO_MEMORY;
    case Outcome::main_data_missing:
      status.bytes_consumed = length;
      // The frame counts and succeeds without PCM, so has_pcm stays 0.
      ++frame_count_;
      return ZMP123D_OK;
    case Outcome::decoded: break;
  }

  zmp123d_sf(*header);
  write_pcm(samples_, *header, config_, pcm);
  // Must follow write_pcm, which settles the format copied here. The first frame gets the number
  // 0.
  status = {.has_pcm = 1,
            .bytes_consumed = length,
            .frame_count = frame_count_++,
            .channels = static_cast<uint32_t>(pcm.channels),
            .bits = static_cast<uint32_t>(pcm.bits),
            .sample_rate = static_cast<uint32_t>(pcm.sample_rate)};
  return ZMP123D_OK;
}

// The last header and the frame count survive, so the next frame must still match in version and
// layer.
void Decoder::zmp123d_clear_state() {
  layer3_.clear();
  for (Synthesis& channel : synthesis_) channel.clear();
}

std::optional<MpegHeader> Decoder::zmp123d_vld_fh(Bytes input) const {
  const MpegHeader header{ByteReader(input).u32be()};
  if (!header.is_well_formed() || header.frame_bytes() == 0) return std::nullopt;
  if (last_header_ &&
      (header.version() != last_header_->version() || header.layer() != last_header_->layer())) {
    return std::nullopt;
  }
  return header;
}

Outcome Decoder::zmp123d_vld_adata(MpegHeader header, Bytes frame) {
  constexpr size_t crc_size = 2;
  const Bytes body = frame.subspan(MpegHeader::size + (header.has_crc() ? crc_size : 0));
  switch (header.layer()) {
    case 1: return zmp123d_vld_adata_l1(header, body, samples_);
    case 2: return zmp123d_vld_adata_l2(header, body, samples_);
    default: return layer3_.zmp123d_vld_adata_l3(header, body, samples_);
  }
}

void Decoder::zmp123d_sf(MpegHeader header) {
  for (int channel = 0; channel < header.channels(); ++channel) {
    // One slot is a sample from each subband: 1152 samples make 36 slots.
    synthesis_[channel].zmp123d_sf_run(samples_[channel], header.samples_per_frame() / subbands);
  }
}

}  // namespace vemo::mpegaudio
