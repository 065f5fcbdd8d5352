// individual_channel_stream() and its parts (ISO/IEC 14496-3, 4.4.2.7). Results are ZAAC codes.
#pragma once

#include <cstdint>

#include "aac/decoder/records.h"
#include "common/bit_reader.h"

namespace vemo::aac {

// One parser serves the decoder and those who only need a block's length. Sizing refuses prediction data,
// steps over SBR data and gain control, accepts any profile and rate in a program configuration, and looks
// for the end of the data at every element. Decoding refuses gain control.
enum class Purpose : uint8_t { decoding, sizing };

inline bool is_exhausted(const BitCursor& bits) { return bits.remaining() <= 0; }

// ics_info() up to scale_factor_grouping, which is all that BSAC has of it.
void read_window_fields(BitCursor& bits, WindowLayout& layout);

// Reads the fields up to predictor_data_present, which announces LTP data.
int zaacd_ics_info(BitCursor& bits, Purpose purpose, WindowLayout& layout, bool& has_prediction);

// Completes a layout whose ics_info() fields are set. Fails when max_sfb is more than there are bands.
int zaacd_window_grouping(int rate_index, WindowLayout& layout);

// ltp_data_present, and ltp_data() if it is set.
void zaacd_ltp_data(BitCursor& bits, zaacd_stream_rec& stream);

// tns_data_present, and tns_data() if it is set. The layout must be complete.
void read_tns_data(BitCursor& bits, zaacd_stream_rec& stream);

// With a common window the channel's layout is complete already. Lines that are not coded stay as they are.
int zaacd_ics(BitCursor& bits, Purpose purpose, int rate_index, bool common_window, Channel& channel);

}  // namespace vemo::aac
