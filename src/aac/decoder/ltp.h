// Long-term prediction (ISO/IEC 14496-3, 4.6.7), for streams of one or two channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/decoder/filter_bank.h"
#include "aac/decoder/records.h"

namespace vemo::aac {

inline constexpr int max_ltp_channels = 2;

// As 16-bit PCM: the frame before last, the last frame, its overlap, and a frame of zeros.
using LtpHistory = std::array<int16_t, 4 * frame_length>;

// Adds the prediction to the channel's spectrum, if the channel asks for it.
void zaacd_ltp(const LtpHistory& history, WindowShape previous_shape, Channel& channel,
               TransformScratch& scratch);

// Takes in the block's time signal and overlaps. With more channels than histories it does nothing and
// returns ZAAC_MALFORMED.
int zaacd_ltp_update_x_rec(const RawBlock& block, const FilterBankState& filter_bank,
                           std::span<LtpHistory, max_ltp_channels> histories);

}  // namespace vemo::aac
