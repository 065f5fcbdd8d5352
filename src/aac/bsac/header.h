// bsac_header() and general_header() (ISO/IEC 14496-3, 4.4.2.6).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/decoder/records.h"
#include "common/bit_reader.h"

namespace vemo::aac::bsac {

inline constexpr int max_channels = 2;

// Here the last value of ms_mask_present means that each band says whether it is M/S, intensity or neither.
inline constexpr MsMask ms_by_stereo_info = MsMask::reserved;

struct ChannelHeader {
  int max_scalefactor;
  int cband_si_type;
  int base_scf_model;  // 0 for none, as is the next
  int enh_scf_model;
  int max_sfb_si_len;
};

struct Header {
  int rate_index;  // this and the channel count are configured, not read
  int channel_count;

  int frame_bits;
  bool is_segmented;  // sba_mode
  int top_layer;      // the number of enhancement layers
  int base_snf;       // the lowest plane of a base layer
  int base_band;      // the base layers' lines, in units of 4 per short window or 32 per long one
  std::array<ChannelHeader, max_channels> channels;
  bool has_noise;  // pns_data_present
  int pns_start_sfb;
};

Header read_header(BitCursor& bits, int rate_index, int channel_count);

// Gives the channels their windows, M/S mode and TNS data, and ends at a byte boundary. False, with no bands
// in any channel, when max_sfb is more than there are.
bool read_general_info(BitCursor& bits, Header& header, std::span<Channel> channels);

}  // namespace vemo::aac::bsac
