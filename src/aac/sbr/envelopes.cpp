/*
 * Turns the delta-coded factors of a channel into the energies of its envelopes and its noise
 * levels. The grid must be known first, since it gives the counts, and then the flags of
 * zaacd_sbr_dtdf, by which the two readers choose between the codes. DeltaBase hands the last
 * factors read on to the next envelope or floor, and through the caller to later calls.
 * Dequantisation comes last, and for a coupled pair only when both channels have been read,
 * because split needs level and balance together.
 */
#include "aac/sbr/envelopes.h"

#include "aac/sbr/codebooks.h"
#include "common/table_math.h"

namespace vemo::aac::sbr {
namespace {

struct FactorCodes {
  const DeltaCode& along_frequency;
  const DeltaCode& along_time;
  int start_bits;
  // Factor units per coded value. Balances count double: a raw 12 in the 1.5 dB code becomes 24,
  // the even split.
  int step;
};

FactorCodes envelope_codes(Coding coding, bool has_3db_steps) {
  if (coding == Coding::balance) {
    return has_3db_steps ? FactorCodes{f_env_bal_3_0db, t_env_bal_3_0db, 5, 2}
                         : FactorCodes{f_env_bal_1_5db, t_env_bal_1_5db, 6, 2};
  }
  return has_3db_steps ? FactorCodes{f_env_3_0db, t_env_3_0db, 6, 1}
                       : FactorCodes{f_env_1_5db, t_env_1_5db, 7, 1};
}

FactorCodes noise_codes(Coding coding) {
  return coding == Coding::balance ? FactorCodes{f_env_bal_3_0db, t_noise_bal_3_0db, 5, 2}
                                   : FactorCodes{f_env_3_0db, t_noise_3_0db, 5, 1};
}

// Along time, band i continues from previous(i).
template <typename Previous>
void read_factors(BitCursor& bits, const FactorCodes& codes, bool is_time_coded, Previous previous,
                  std::span<int8_t> factors) {
  for (int i = 0; i < std::ssize(factors); ++i) {
    if (is_time_coded) {
      factors[i] = previous(i) + codes.step * zaacd_vld_sbr_huff(codes.along_time, bits);
    } else if (i == 0) {
      factors[i] = codes.step * bits.read(codes.start_bits);
    } else {
      factors[i] = factors[i - 1] + codes.step * zaacd_vld_sbr_huff(codes.along_frequency, bits);
    }
  }
}

// The band of the other resolution in which `band` starts.
int counterpart(const BandTables& tables, Resolution resolution, int band) {
  // With an odd count, low band 0 holds one high band and the others two. For 5 high bands, high
  // band 3 maps to (3 + 1) / 2 = 2, and low band 2 back to 2 * 2 - 1 = 3. The max keeps low band 0
  // from giving -1.
  const int odd = tables.high.count % 2;
  return resolution == Resolution::high ? (band + odd) / 2 : std::max(2 * band - odd, 0);
}

// The left channel's share of a pair's level, by their balance in steps of 1.5 dB. Q29.
constexpr int max_pan = 48;
constexpr auto pan_factors = table_math::make_table<max_pan + 1>(
    [](int pan) { return table_math::to_fixed(2 / (1 + table_math::exp2(12 - pan / 2.0)), 29); });

// On entry `left` is the pair's level. At 24 both factors are 1, and the entries for pan and 48 -
// pan add up to 2, so the shares total twice the level. `right` has to be computed first, as the
// second line overwrites the level.
void split(int balance, int32_t& left, int32_t& right) {
  const int pan = std::clamp(balance, 0, max_pan);
  right = mul_high(left, 2 * pan_factors[max_pan - pan]) << 2;
  left = mul_high(left, 2 * pan_factors[pan]) << 2;
}

// Each step halves the level: a factor of 1 gives 2^29, and 6 gives 2^24. Factors of 0 and below
// all give one less than 2^30.
int32_t noise_level(int factor) { return factor <= 0 ? 0x3FFFFFFF : shift_right(1 << 30, factor); }

}  // namespace

void zaacd_sbr_dtdf(BitCursor& bits, ChannelData& channel) {
  for (int i = 0; i < channel.grid.envelope_count; ++i) channel.envelope_is_time_coded[i] = bits.flag();
  for (int i = 0; i < channel.grid.floor_count(); ++i) channel.floor_is_time_coded[i] = bits.flag();
}

void zaacd_sbr_envelope(BitCursor& bits, const BandTables& tables, Coding coding, DeltaBase& base,
                        ChannelData& channel) {
  const FactorCodes codes = envelope_codes(coding, channel.grid.has_3db_steps);
  for (int i = 0; i < channel.grid.envelope_count; ++i) {
    const Resolution resolution = channel.grid.resolutions[i];
    const auto previous = [&](int band) {
      return base.scale_factors[resolution == base.resolution ? band : counterpart(tables, resolution, band)];
    };
    read_factors(bits, codes, channel.envelope_is_time_coded[i], previous,
                 std::span(channel.scale_factors[i]).first(tables.of(resolution).count));
    // The base may move only after the whole envelope has been read, since previous() looks up the
    // old factors by the old resolution.
    base.resolution = resolution;
    base.scale_factors = channel.scale_factors[i];
  }
}

void zaacd_sbr_noise(BitCursor& bits, const BandTables& tables, Coding coding, DeltaBase& base,
                     ChannelData& channel) {
  const auto previous = [&](int band) { return base.noise_factors[band]; };
  for (int i = 0; i < channel.grid.floor_count(); ++i) {
    read_factors(bits, noise_codes(coding), channel.floor_is_time_coded[i], previous,
                 std::span(channel.noise_factors[i]).first(tables.noise.count));
    base.noise_factors = channel.noise_factors[i];
  }
}

void zaacd_sbr_env_dequant(const BandTables& tables, ChannelData& channel, ChannelData* partner) {
  constexpr int32_t half_steps[] = {1 << energy_fraction_bits,
                                    table_math::to_fixed(std::numbers::sqrt2, energy_fraction_bits)};
  const int step = channel.grid.has_3db_steps ? 2 : 1;  // in 1.5 dB
  for (int i = 0; i < channel.grid.envelope_count; ++i) {
    const int count = tables.of(channel.grid.resolutions[i]).count;
    const auto factors = std::span(channel.scale_factors[i]).first(count);
    // All bands share the exponent of the loudest one, so the mantissas only ever shift right. The
    // maximum needs at least one band.
    const int top = std::max(step * std::ranges::max(factors), 0) >> 1;
    Envelope& envelope = channel.envelopes[i];
    envelope.exponent = top + 6;
    for (int band = 0; band < count; ++band) {
      const int level = step * factors[band];
      // The low bit of the level picks 1 or the root of 2, and the rest is a power of two. With
      // top = 4, level 5 gives the root of 2 shifted by 4 - 2 = 2, which at exponent 10 is about
      // 362, or 64 * 2^2.5.
      envelope.mantissas[band] = shift_right(half_steps[level & 1], top - (level >> 1));
    }
    if (!partner) continue;
    partner->envelopes[i].exponent = envelope.exponent;
    for (int band = 0; band < count; ++band) {
      // Replaces the level in this channel's mantissa by the left share. The partner is indexed by
      // this channel's grid, so both must have the same one.
      split(step * partner->scale_factors[i][band], envelope.mantissas[band],
            partner->envelopes[i].mantissas[band]);
    }
  }
}

void zaacd_sbr_noise_dequant(const BandTables& tables, ChannelData& channel, ChannelData* partner) {
  for (int i = 0; i < channel.grid.floor_count(); ++i) {
    for (int band = 0; band < tables.noise.count; ++band) {
      int32_t& level = channel.noise_floors[i][band];
      level = noise_level(channel.noise_factors[i][band]);
      if (partner) split(2 * partner->noise_factors[i][band], level, partner->noise_floors[i][band]);
    }
  }
}

}  // namespace vemo::aac::sbr
