// The constant tables that several steps share.
#pragma once

#include <array>
#include <cstdint>

namespace vemo::vorbis {

// The gains of the floors (Vorbis I, section 10.1): 140 dB in 256 steps. Q31.
extern const std::array<int32_t, 256> zvorbisd_tbl_flr_fromdb;

// The rising slope of the window, `half_size` values long; null unless that is half a block size. Q31.
const int32_t* zvorbisd_window_for(int half_size);

// Q31
struct SinCos {
  int32_t sin;
  int32_t cos;
};

inline constexpr int angle_of_pi = 16384;

// For angles from 0 to angle_of_pi.
SinCos sin_cos(int angle);

}  // namespace vemo::vorbis
