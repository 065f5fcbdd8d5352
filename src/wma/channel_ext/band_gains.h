// From the parameters of a band to the gains that make its two channels. All values are Q22.
#pragma once

#include <array>
#include <cstdint>

#include "wma/channel_ext/global_params.h"

namespace vemo::wma::channel_ext {

struct ChannelGains {
  int32_t direct = 0;
  int32_t reverb = 0;
  int32_t power = 0;  // the square of `direct`
};
using BandGains = std::array<ChannelGains, 2>;

// For the power form, and for the gain form.
BandGains zwmadp_comp_lr_params_4m_pw_mtx(const GlobalParams& globals, Normalisation normalisation,
                                          const BandParams& band);
BandGains zwmadp_comp_lr_params_4m_pw_mtx_lmrm(const GlobalParams& globals, Normalisation normalisation,
                                               const BandParams& band);

// The values `weight` of the way from one to the other. A phase takes the shorter way round.
BandParams interpolate(const BandParams& from, const BandParams& to, int32_t weight, bool is_phase);

// Rounded down. The first is for values below 2^30.
int16_t zwmad_isqrt32(uint32_t x);
uint32_t zwmad_isqrt64(uint64_t x);

// For 0 to 1.
inline int32_t sqrt_of_fraction(int32_t x) { return zwmad_isqrt32(x << 6) << 8; }

}  // namespace vemo::wma::channel_ext
