// The windows and twiddles that the forward and the inverse transform share. All are Q31.
#pragma once

#include <array>
#include <cstdint>

#include "aac/syntax.h"

namespace vemo::aac {

// Rising halves; a falling half is one of these read backwards.
extern const std::array<int32_t, frame_length> zaac_tbl_sin_lw, zaac_tbl_kbd_lw;
extern const std::array<int32_t, short_length> zaac_tbl_sin_sw, zaac_tbl_kbd_sw;
// Zeros, the short half, ones.
extern const std::array<int32_t, frame_length> zaac_tbl_stop_sin_win, zaac_tbl_stop_kbd_win;

inline const int32_t* long_window(WindowShape shape) {
  return (shape == WindowShape::kbd ? zaac_tbl_kbd_lw : zaac_tbl_sin_lw).data();
}

inline const int32_t* short_window(WindowShape shape) {
  return (shape == WindowShape::kbd ? zaac_tbl_kbd_sw : zaac_tbl_sin_sw).data();
}

inline const int32_t* stop_window(WindowShape shape) {
  return (shape == WindowShape::kbd ? zaac_tbl_stop_kbd_win : zaac_tbl_stop_sin_win).data();
}

// Cosine and sine of 2 pi (k + 1/8) / N for k below N/4, where N is the length of the whole window.
extern const std::array<int32_t, frame_length / 2> zaac_tbl_tw_cos_l, zaac_tbl_tw_sin_l;
extern const std::array<int32_t, short_length / 2> zaac_tbl_tw_cos_s, zaac_tbl_tw_sin_s;

struct Twiddles {
  const int32_t* cos;
  const int32_t* sin;
};

// Those of a transform of 1,024 or 128 lines.
inline Twiddles twiddles_for(int lines) {
  return lines == frame_length ? Twiddles{zaac_tbl_tw_cos_l.data(), zaac_tbl_tw_sin_l.data()}
                               : Twiddles{zaac_tbl_tw_cos_s.data(), zaac_tbl_tw_sin_s.data()};
}

}  // namespace vemo::aac
