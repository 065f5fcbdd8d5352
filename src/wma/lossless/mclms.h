// The LMS filter that predicts each channel from the past of all, and from the present of the lower ones.
#pragma once

#include <array>
#include <cstdint>

#include "wma/audio.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

inline constexpr int max_mclms_order = 8;
inline constexpr int max_mclms_row = max_mclms_order * max_channels;

// What a reset tile sends, and the filter starts from.
struct MclmsWeights {
  int order = 2;                                                         // even
  int shift = 0;                                                         // the fraction bits of the weights
  std::array<std::array<int16_t, max_mclms_row>, max_channels> coefs{};  // [channel][age * channels + source]
  std::array<std::array<int16_t, max_channels>, max_channels> cross{};   // [channel][lower channel]
};

// The history is interleaved, and slides as that of a zwmadl_lms does.
struct zwmadl_mclms : MclmsWeights {
  int row_len = 0;  // order * channels
  int recent = 0;
  std::array<int16_t, 2 * max_mclms_row> upd{};
  std::array<int16_t, 2 * max_mclms_row> hist16{};
  std::array<int32_t, 2 * max_mclms_row> hist32{};
};

void zwmadl_mclms_predict_reset(zwmadl_mclms& filter, const MclmsWeights& weights, int channels);

// Turns the residuals of the subframe, which has every channel, into samples. Channels that are not `coded`
// must be zero, and stay so.
void run_mclms(zwmadl_mclms& filter, const zwmad_audio_obj& audio);

}  // namespace vemo::wma::lossless
