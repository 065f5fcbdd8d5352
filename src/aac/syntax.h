// The sizes and enumerations of ISO/IEC 14496-3 that decoder and encoder share.
#pragma once

#include <cstdint>

namespace vemo::aac {

inline constexpr int frame_length = 1024;  // lines of a long window, and samples of a block
inline constexpr int short_length = 128;   // lines of a short window
inline constexpr int short_windows = frame_length / short_length;
// The zeros, and the ones, on either side of the short slope of a start or stop window.
inline constexpr int flat_length = (frame_length - short_length) / 2;

enum class ElementId : uint8_t { sce, cpe, cce, lfe, dse, pce, fil, end };
enum class WindowSequence : uint8_t { only_long, long_start, eight_short, long_stop };
enum class WindowShape : uint8_t { sine, kbd };

// Codebook numbers. Those from 1 to `escape` code spectral lines.
namespace codebook {

inline constexpr uint8_t zero = 0;
inline constexpr uint8_t escape = 11;
inline constexpr uint8_t reserved = 12;
inline constexpr uint8_t noise = 13;
inline constexpr uint8_t intensity_out_of_phase = 14;
inline constexpr uint8_t intensity_in_phase = 15;

constexpr bool is_spectral(uint8_t book) { return book != zero && book <= escape; }
constexpr bool is_intensity(uint8_t book) { return book >= intensity_out_of_phase; }

}  // namespace codebook

}  // namespace vemo::aac
