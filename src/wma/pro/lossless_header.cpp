#include "wma/pro/lossless_header.h"

namespace vemo::wma::pro {
namespace {

constexpr int largest_shift = 12;
constexpr int largest_lms_order = 256;

void read_kind(LosslessHeader& header, BitInput& bits) {
  header.ll_pure = bits.flag();
  if (header.ll_pure) {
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
    header.lpc_order = bits.number(5) + 1;
    header.lpc_shift = bits.number(4);
    if (header.lpc_shift > largest_shift) return bits.corrupt();
    header.lpc_prec = bits.number(3) + 1;
  } else if (restarts) {
    header.acf_coef = bits.number(6);
  }
  if (restarts) header.mllm_step = bits.number(8) + 1;
  return Status::ok;
}

// Decorrelation, the multi-channel filter and sent coefficients belong to lossless streams alone.
Status read_unused_tools(BitInput& bits) {
  if (bits.flag()) return bits.corrupt();
  if (bits.flag() || bits.flag()) return bits.corrupt("We encountered bit stream corruption!\n");
  return Status::ok;
}

Status read_lms_shapes(LmsShapes& lms, BitInput& bits) {
  lms.count = bits.number(3) + 1;
  if (lms.count > max_lms_filters) return bits.corrupt("encountered bitstm corruption\n");
  for (int& order : std::span(lms.orders).first(lms.count)) {
    order = (bits.number(7) + 1) * 8;
    if (order > largest_lms_order) return bits.corrupt("encountered bitstm corrn\n");
  }
  for (int& shift : std::span(lms.shifts).first(lms.count)) {
    shift = bits.number(4);
    if (shift > largest_shift) return bits.corrupt("encountered bitstm corrn!\n");
  }
  return Status::ok;
}

}  // namespace

Status read_lossless_header(zwmad_audio_obj& audio, LosslessHeader& header, BitInput& bits) {
  LosslessHeader fresh = header;
  read_kind(fresh, bits);
  for (const int c : audio.subframe.channels()) audio.ch_info[c].coded = bits.flag();
  if (fresh.ll_pure && audio.subframe.coded_ch_count != audio.stream.channels) return bits.corrupt();
  const bool is_arithmetic = fresh.sends_lms() && bits.flag();
  if (is_arithmetic) return bits.corrupt();
  WMA_TRY(read_fixed_stages(audio.stream, fresh, bits));
  if (fresh.sends_lms()) {
    WMA_TRY(read_unused_tools(bits));
    for (const int c : audio.subframe.channels()) WMA_TRY(read_lms_shapes(fresh.lms[c], bits));
    fresh.ll_seek_seen = true;
  }
  WMA_TRY(bits.commit());
  header = fresh;
  return Status::ok;
}

}  // namespace vemo::wma::pro
