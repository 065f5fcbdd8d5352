#pragma once

#include <cstdint>

namespace vemo {

// The first four bytes of an MPEG audio frame, read big-endian (ISO/IEC 11172-3, 2.4.1.3; 13818-3).
struct MpegHeader {
  enum class Version : uint8_t { mpeg2_5, reserved, mpeg2, mpeg1 };
  enum class Mode : uint8_t { stereo, joint_stereo, dual_channel, single_channel };

  static constexpr int size = 4;

  uint32_t word = 0;

  constexpr bool has_sync() const { return word >> 21 == 0x7FF; }
  constexpr Version version() const { return static_cast<Version>(word >> 19 & 3); }
  constexpr int layer() const { return 4 - static_cast<int>(word >> 17 & 3); }  // 4 is reserved
  constexpr bool has_crc() const { return (word >> 16 & 1) == 0; }
  constexpr int bit_rate_index() const { return word >> 12 & 15; }
  constexpr int sample_rate_index() const { return word >> 10 & 3; }
  constexpr bool is_padded() const { return word >> 9 & 1; }
  constexpr Mode mode() const { return static_cast<Mode>(word >> 6 & 3); }
  constexpr int mode_extension() const { return word >> 4 & 3; }

  constexpr bool is_mpeg1() const { return version() == Version::mpeg1; }
  constexpr int channels() const { return mode() == Mode::single_channel ? 1 : 2; }

  // No field has a reserved value. What follows needs a well-formed header.
  constexpr bool is_well_formed() const {
    return has_sync() && version() != Version::reserved && layer() != 4 && bit_rate_index() != 15 &&
           sample_rate_index() != 3;
  }

  constexpr int samples_per_frame() const {
    return layer() == 1 ? 384 : layer() == 2 || is_mpeg1() ? 1152 : 576;
  }
  int sample_rate() const;
  // In kbit/s; 0 for the free format.
  int bit_rate() const;
  // With header and padding; 0 for the frames that the library refuses: free format, MPEG-2.5 layers I and
  // II.
  int frame_bytes() const;
};

}  // namespace vemo
