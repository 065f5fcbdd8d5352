// From levels to coefficients, in the two modes that may add noise.
#pragma once

#include <cstdint>

#include "wma/audio.h"
#include "wma/standard/params.h"
#include "wma/standard/spectrum.h"

namespace vemo::wma::standard {

// 10^(db / 20), but only roughly from -7 to 17 dB, and never above 2^26.
fast_float zwmads_iq_calc_qstep(int db);

// One for each decoder. Not even a reset restarts it.
class NoiseGenerator {
 public:
  // Q30, within +-1.25.
  int32_t next() {
    seed_ = seed_ * 1664525 + 1013904223;
    const int32_t value = (static_cast<int32_t>(seed_) >> 4) + (static_cast<int32_t>(seed_) >> 2);
    return value - std::exchange(previous_, value);
  }

 private:
  uint32_t seed_ = 0;
  int32_t previous_ = 0;
};

// What the channels of a subframe share.
struct Dequantiser {
  const Params& params;
  const Subframe& subframe;
  fast_float qstep;
  NoiseGenerator& noise;
};

// For one channel, whose coefficients have been cleared.
Status zwmads_iq_lo(const Dequantiser& dequantiser, ChannelSpectrum& spectrum, int32_t* coef);
Status zwmads_iq_mid(const Dequantiser& dequantiser, const StreamParams& stream, ChannelSpectrum& spectrum,
                     int32_t* coef);

}  // namespace vemo::wma::standard
