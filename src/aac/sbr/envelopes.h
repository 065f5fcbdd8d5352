// Envelopes and noise floors: their delta coding and dequantisation (ISO/IEC 14496-3, 4.6.18.3.4 and 5).
#pragma once

#include "aac/sbr/records.h"
#include "common/bit_reader.h"

namespace vemo::aac::sbr {

// The first channel of a coupled pair carries the level of both, and the second their balance.
enum class Coding : uint8_t { level, balance };

void zaacd_sbr_dtdf(BitCursor& bits, ChannelData& channel);
void zaacd_sbr_envelope(BitCursor& bits, const BandTables& tables, Coding coding, DeltaBase& base,
                        ChannelData& channel);
void zaacd_sbr_noise(BitCursor& bits, const BandTables& tables, Coding coding, DeltaBase& base,
                     ChannelData& channel);

// `partner` is the second channel of a coupled pair, which gets its share, or null.
void zaacd_sbr_env_dequant(const BandTables& tables, ChannelData& channel, ChannelData* partner);
void zaacd_sbr_noise_dequant(const BandTables& tables, ChannelData& channel, ChannelData* partner);

}  // namespace vemo::aac::sbr
