/*
 * Parses the header of a lossless subframe as one element. It works on a copy of the last header,
 * so fields that are not sent keep their values, and the copy replaces the header only after the
 * commit. The flags read first decide which later parts are present at all.
 */
#include "wma/pro/lossless_header.h"

#include "wma/lossless/predictor_syntax.h"

namespace vemo::wma::pro {
namespace {

constexpr lossless::CascadeComplaints cascade_complaints = {.count = "encountered bitstm corruption\n",
                                                            .order = "encountered bitstm corrn\n",
                                                            .shift = "encountered bitstm corrn!\n"};

void read_kind(LosslessHeader& header, BitInput& bits) {
  header.ll_pure = bits.flag();
  if (header.ll_pure) {
    // Sent for pure subframes only; ll_seekable otherwise keeps its last value.
    header.ll_mix_a = bits.flag();
    header.ll_mix_b = bits.flag();
    header.ll_seekable = bits.flag();
  }
  header.ll_raw = bits.flag();
}

Status read_fixed_stages(const StreamParams& stream, LosslessHeader& header, BitInput& bits) {
  const bool restarts = header.ll_seekable && !header.ll_raw;
  header.lpc_on = stream.lpc_syntax && bits.flag();
  if (header.lpc_on) {
    WMA_TRY(read_lpc_shape(header.lpc, bits));
  } else if (restarts) {
    // Six bits in Q6, so 32 stands for a half.
    header.acf_coef = bits.number(6);
  }
  // Sent less one, which gives a range of 1 to 256.
  if (restarts) header.mllm_step = bits.number(8) + 1;
  return Status::ok;
}

// Decorrelation, the multi-channel filter and sent coefficients belong to lossless streams alone.
Status read_unused_tools(BitInput& bits) {
  if (bits.flag()) return bits.corrupt();
  if (bits.flag() || bits.flag()) return bits.corrupt(bad_structure_text);
  return Status::ok;
}

}  // namespace

Status read_lossless_header(zwmad_audio_obj& audio, LosslessHeader& header, BitInput& bits) {
  LosslessHeader fresh = header;
  read_kind(fresh, bits);
  for (const int c : audio.subframe.channels()) audio.ch_info[c].coded = bits.flag();
  // A pure subframe must hold all channels of the stream.
  if (fresh.ll_pure && audio.subframe.coded_ch_count != audio.stream.channels) return bits.corrupt();
  const bool is_arithmetic = fresh.sends_lms() && bits.flag();
  if (is_arithmetic) return bits.corrupt();
  WMA_TRY(read_fixed_stages(audio.stream, fresh, bits));
  if (fresh.sends_lms()) {
    WMA_TRY(read_unused_tools(bits));
    for (const int c : audio.subframe.channels()) {
      WMA_TRY(read_cascade_shape(fresh.lms[c], cascade_complaints, bits));
    }
    // Lets later pure subframes that are not seekable decode with these shapes; LosslessSubframe
    // refuses them until this is set.
    fresh.ll_seek_seen = true;
  }
  WMA_TRY(bits.commit());
  header = fresh;
  return Status::ok;
}

}  // namespace vemo::wma::pro
