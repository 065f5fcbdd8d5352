// The samples of a lossless subframe within a Pro stream.
#pragma once

#include "common/memory.h"
#include "wma/lossless/residuals.h"
#include "wma/pro/lossless_header.h"

namespace vemo::wma::pro {

// The samples stand where the transform of a lossy subframe would, and go through the same overlap. Those of
// a mixed subframe have been windowed and folded for that; a pure one, which has no overlap, is plain audio.
class LosslessSubframe {
 public:
  LosslessSubframe(zwmad_audio_obj& audio, const LosslessHeader& header) : audio_(audio), header_(header) {}

  [[nodiscard]] bool allocate();

  // Once the subframe's header has been read.
  void begin();
  // Leaves the samples at `coef`, with coef_frac_bits. Called again after Status::need_input.
  Status decode(BitInput& bits);

 private:
  struct ChannelState {
    lossless::Cascade cascade;
    lossless::AcHistory acf_hist{};
    lossless::LpcHistory lpc_hist{};
  };

  void zwmadp_llm_verb_reset_all_com_mllm();
  Status read_preamble(lossless::Samples samples, BitInput& bits);
  Status zwmadl_dec_sf_ch_res_mon_u_mllm_pllm(lossless::Samples samples, BitInput& bits);
  Status zwmadl_dec_sf_mon_u_mllm_pllm(ChannelState& channel, lossless::Samples samples);
  void store(lossless::Samples samples, int32_t* coef) const;

  zwmad_audio_obj& audio_;
  const LosslessHeader& header_;
  AlignedBuffer<ChannelState> channels_;

  // The channel being read.
  int list_index_ = 0;
  lossless::ChannelProgress progress_;
  int ll_rice_bits_ = 0;
  lossless::LpcCoefs lpc_coef_{};
  AlignedBuffer<int32_t> work_buf_;  // at the stream's rate
};

}  // namespace vemo::wma::pro
