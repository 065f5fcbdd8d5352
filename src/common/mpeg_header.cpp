/*
 * Works out the sample rate, bit rate and length of a frame from its header word. The two rates
 * index their tables unchecked, so is_well_formed must hold first; frame_bytes builds on both.
 */
#include "common/mpeg_header.h"

namespace vemo {

int MpegHeader::sample_rate() const {
  constexpr int mpeg1_rates[] = {44100, 48000, 32000};
  return mpeg1_rates[sample_rate_index()] >> (is_mpeg1() ? 0 : version() == Version::mpeg2 ? 1 : 2);
}

int MpegHeader::bit_rate() const {
  static constexpr uint16_t mpeg1_rates[3][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
  };
  static constexpr uint16_t mpeg2_rates[2][15] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},  // layers II and III
  };
  return (is_mpeg1() ? mpeg1_rates[layer() - 1] : mpeg2_rates[layer() > 1])[bit_rate_index()];
}

int MpegHeader::frame_bytes() const {
  if (bit_rate_index() == 0 || (version() == Version::mpeg2_5 && layer() != 3)) return 0;
  const int slot_bytes = layer() == 1 ? 4 : 1;
  // For MPEG-1 layer III at 128 kbit/s and 44100 Hz, 144 * 128 * 1000 / 44100 gives 417 bytes, or
  // 418 with padding.
  const int slots = samples_per_frame() / 8 / slot_bytes * bit_rate() * 1000 / sample_rate();
  return (slots + is_padded()) * slot_bytes;
}

}  // namespace vemo
