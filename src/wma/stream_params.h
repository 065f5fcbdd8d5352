// What follows from a stream's format, and stays as it is for the life of a decoder.
#pragma once

#include <array>
#include <cstdint>

#include "vemo/wma.h"
#include "wma/band_layout.h"
#include "wma/fast_float.h"
#include "wma/status.h"

namespace vemo::wma {

inline constexpr int max_channels = 8;
inline constexpr int max_size_levels = 8;

enum class Coding : uint8_t { standard, pro, lossless };

struct ChannelLayout {
  int count = 0;
  uint32_t mask = 0;  // the speakers, as in WAVEFORMATEXTENSIBLE

  friend bool operator==(ChannelLayout, ChannelLayout) = default;
};

inline constexpr ChannelLayout mono_layout = {1, 0x4};
inline constexpr ChannelLayout stereo_layout = {2, 0x3};
inline constexpr uint32_t lfe_speaker = 0x8;

// The index of the low-frequency channel, or -1.
constexpr int lfe_channel(uint32_t mask) {
  return mask & lfe_speaker ? std::popcount(mask & (lfe_speaker - 1)) : -1;
}

struct StreamParams {
  int version = 0;  // 1 to 3
  Coding coding = Coding::standard;
  int sample_rate = 0;
  int channels = 0;
  uint32_t channel_mask = 0;
  int bits_per_sample = 0;
  uint32_t bytes_per_sec = 0;
  float bits_per_sample_w = 0;  // coded bits for each sample of a channel
  uint32_t enc_opts = 0;
  uint32_t adv_opts = 0;
  uint32_t adv_opts2 = 0;

  // Packets
  int block_align = 0;
  int packet_bits = 0;
  bool superframes = false;  // packets have headers, and frames cross them
  int hdr_off_bits = 0;

  // Frames. A size with "adj" in its name is counted at the output rate, any other at the stream's.
  int frame_size = 0;
  int rate_shift = 0;  // 1 when the output has half the stream's rate
  int adj_frame = 0;
  int coef_start_frame = 0;  // the coded range of a subframe as long as the frame
  int coef_end_frame = 0;
  bool len_prefix = false;  // frames start with their length
  bool drc = false;         // frames have a dynamic-range gain
  bool lpc_syntax = false;  // lossless subframes may use linear prediction

  // Subframes. Those of size level n are frame_size >> n long.
  int max_sfrm = 1;
  int min_sfrm_size = 0;
  int size_levels = 1;
  std::array<BandLayout, max_size_levels> band_tables;

  bool var_sfrm() const { return max_sfrm > 1; }
  int level_of(int sfrm_size) const { return zwmad_log2(frame_size) - zwmad_log2(sfrm_size); }
  const BandLayout& bands_of(int sfrm_size) const { return band_tables[level_of(sfrm_size)]; }
};

// Whether the descriptor is within the limits of the public interface.
bool is_acceptable(const zwmad_initdsc& descriptor);

// For an acceptable descriptor.
Status derive_stream_params(const zwmad_initdsc& descriptor, StreamParams& stream);

}  // namespace vemo::wma
