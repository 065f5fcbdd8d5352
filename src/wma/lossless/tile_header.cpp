/*
 * Parses the side data before a tile's samples in four resumable steps: the stages, the predictor
 * cascades, the residual code and the contents. read_tile_header keeps the current step in
 * header.progress and moves on only when a step has returned ok, so a call that ended early
 * re-enters the same step. The cascades also keep their channel and filter there. The second and
 * third steps are skipped unless the first has found ll_seekable set.
 */
#include "wma/lossless/tile_header.h"

#include "wma/lossless/predictor_syntax.h"

namespace vemo::wma::lossless {
namespace {

using State = TileHeader::State;

constexpr int max_quant_step = 128;
constexpr int sent_whole_bits = 2;  // a sent coefficient lies between -2 and 2

// The field that gives the fraction bits of the coefficients that follow it.
int read_sent_fraction_bits(int shift, BitInput& bits) { return bits.number(ceil_log2(shift + 1)); }

// Scales them to `shift` fraction bits.
void read_sent_coefs(std::span<int16_t> coefs, int fraction_bits, int shift, BitInput& bits) {
  for (int16_t& coef : coefs) {
    // With 3 fraction bits and a shift of 8, a value has 5 bits and runs from -16 to 15. Moved up
    // by 5 it becomes -512 to 480, which is -2 to 1.875 with 8 fraction bits.
    const int32_t value = bits.signed_number(sent_whole_bits + fraction_bits);
    coef = static_cast<int16_t>(shift_signed(value, shift - fraction_bits));
  }
}

Status read_ac_filter(AcFilter& filter, BitInput& bits) {
  filter = {.acf_order = bits.number(4) + 1};
  if (filter.acf_order > max_acf_order) return bits.corrupt();
  filter.acf_shift = bits.number(4);
  if (filter.acf_shift > max_filter_shift) return bits.corrupt();
  // Sent less one: with a shift of 6 a coefficient is 1 to 64, never zero.
  for (int k = 0; k < filter.acf_order; ++k) filter.acf_coef[k] = bits.number(filter.acf_shift) + 1;
  return Status::ok;
}

Status read_mclms(MclmsWeights& weights, int channels, BitInput& bits) {
  // Orders are even, from 2 to 32. The other members return to their initial values, which stay if
  // no weights are sent.
  weights = {.order = (bits.number(4) + 1) * 2};
  if (weights.order > max_mclms_order) return bits.corrupt();
  weights.shift = bits.number(4);
  if (weights.shift > max_filter_shift) return bits.corrupt();
  const bool ll_mclms_sent = bits.flag();
  if (!ll_mclms_sent) return Status::ok;

  const int fraction_bits = read_sent_fraction_bits(weights.shift, bits);
  // A shift of 8 takes a 4-bit field, which can say up to 15, so the width alone does not keep the
  // scaling count from going negative.
  if (fraction_bits > weights.shift) return bits.corrupt(bad_structure_text);
  for (int c = 0; c < channels; ++c) {
    read_sent_coefs(std::span(weights.coefs[c]).first(weights.order * channels), fraction_bits, weights.shift,
                    bits);
  }
  // Channel c has c cross weights: none for channel 0, two for channel 2.
  for (int c = 0; c < channels; ++c) {
    read_sent_coefs(std::span(weights.cross[c]).first(c), fraction_bits, weights.shift, bits);
  }
  return Status::ok;
}

// With all weights of eight channels this element has 955 bytes.
Status read_stages(const zwmad_audio_obj& audio, TileHeader& header, BitInput& bits) {
  header.ll_seekable = bits.flag();
  if (audio.subframe.coded_ch_count != audio.stream.channels) return bits.corrupt();
  if (!header.ll_seekable) return bits.commit();

  const bool ll_arith = bits.flag();
  if (ll_arith) return bits.corrupt();
  Stages& stages = header.stages;
  stages.ll_acf_on = bits.flag();
  stages.ll_decorr = bits.flag();
  stages.ll_mclms_on = bits.flag();
  if (stages.ll_acf_on) WMA_TRY(read_ac_filter(stages.ac_filter, bits));
  if (stages.ll_mclms_on) WMA_TRY(read_mclms(header.mclms, audio.stream.channels, bits));
  header.lms_coefs_sent = bits.flag();
  return bits.commit();
}

Status read_lms_coefs(LmsShape shape, SentCoefs& coefs, BitInput& bits) {
  // An order of 16 gives a 4-bit field, hence 1 to 16 coefficients; those not sent are zero.
  const int coef_count = bits.number(ceil_log2(shape.order)) + 1;
  const int fraction_bits = read_sent_fraction_bits(shape.shift, bits);
  coefs = {};
  read_sent_coefs(std::span(coefs).first(coef_count), fraction_bits, shape.shift, bits);
  return bits.commit();
}

Status read_cascades(int channels, TileHeader& header, BitInput& bits) {
  // Both loop variables refer to header.progress, so a repeated call continues at the channel and
  // filter where the last one stopped.
  int& filter = header.progress.filter;
  for (int& c = header.progress.channel; c < channels; ++c, filter = -1) {
    ChannelHeader& channel = header.channels[c];
    if (filter < 0) {
      WMA_TRY(
          read_cascade_shape(channel.cascade, {bad_structure_text, bad_filter_text, bad_filter_text}, bits));
      // filter leaves -1 only after this succeeds; until then a repeated call reads the shape
      // again.
      WMA_TRY(bits.commit());
      filter = 0;
    }
    for (; header.lms_coefs_sent && filter < channel.cascade.lms_count; ++filter) {
      WMA_TRY(read_lms_coefs(channel.cascade.lms[filter], channel.coefs_sent[filter], bits));
    }
  }
  return Status::ok;
}

Status read_residual_code(Stages& stages, BitInput& bits) {
  stages.ll_movave = bits.number(3);
  stages.ll_quant_step = bits.number(8) + 1;
  return stages.ll_quant_step > max_quant_step ? bits.corrupt() : bits.commit();
}

Status read_contents(zwmad_audio_obj& audio, TileHeader& header, BitInput& bits) {
  header.ll_raw = bits.flag();
  for (zwmad_ch_info& channel : audio.channels()) channel.coded = header.ll_raw || bits.flag();
  // The order of the operands is part of the syntax: the flag is read only if the first two hold.
  header.lpc_on = !header.ll_raw && audio.stream.lpc_syntax && bits.flag();
  if (header.lpc_on) {
    WMA_TRY(read_lpc_shape(header.lpc, bits));
    for (int c = 0; c < audio.stream.channels; ++c)
      read_lpc_coefs(header.lpc, header.channels[c].lpc_coef, bits);
  }
  header.ll_pad_bits = bits.flag() ? bits.number(5) : 0;
  // At least one bit of a sample must remain: of 16 bits, 15 may be padding but not 16.
  return header.ll_pad_bits >= audio.stream.bits_per_sample ? bits.corrupt() : bits.commit();
}

}  // namespace

Status read_tile_header(zwmad_audio_obj& audio, TileHeader& header, BitInput& bits) {
  State& state = header.progress.state;
  switch (state) {
    case State::stages:
      WMA_TRY(read_stages(audio, header, bits));
      state = State::cascades;
      [[fallthrough]];
    case State::cascades:
      if (header.ll_seekable) WMA_TRY(read_cascades(audio.stream.channels, header, bits));
      state = State::residual_code;
      [[fallthrough]];
    case State::residual_code:
      if (header.ll_seekable) WMA_TRY(read_residual_code(header.stages, bits));
      state = State::contents;
      [[fallthrough]];
    default: return read_contents(audio, header, bits);
  }
}

}  // namespace vemo::wma::lossless
