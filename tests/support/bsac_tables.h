// Made-up figures in the shape of BSAC's tables. They differ from entry to entry, so that a wrong index
// shows.
#pragma once

#include "aac/bsac/tables.h"
#include "common/table_math.h"

namespace vemo::test {

// Symbol k has the weight Symbols - k + Number.
template <int Symbols, int Number>
inline constexpr auto stand_in_model = table_math::make_table<Symbols>([](int symbol) {
  // The last symbol weighs 1 + Number and each one before it weighs one more, so this is the
  // closed sum of the last `count` weights.
  const auto weight_of_last = [](int count) { return count * (count + 1) / 2 + count * Number; };
  // An entry is the share of all the symbols after it, scaled to `certainty`. In stand_in_model<5,
  // 0> the weights are 5, 4, 3, 2, 1: symbol 0 gets 10/15 of it and symbol 4 gets 0.
  return static_cast<uint16_t>(aac::bsac::certainty * weight_of_last(Symbols - 1 - symbol) /
                               weight_of_last(Symbols));
});

// The unsigned product wraps at 32 bits. Values stay within 6144 to 14335; index 1 gives 6144 +
// 40503 % 8192 = 13879.
inline constexpr auto stand_in_probabilities = table_math::make_table<2048>(
    [](uint32_t index) { return static_cast<uint16_t>(6144 + (index * 2654435761U >> 16) % 8192); });

inline constexpr aac::bsac::Tables stand_in_bsac_tables = {
    .cband_si_models = {stand_in_model<5, 0>, stand_in_model<7, 1>, stand_in_model<9, 2>,
                        stand_in_model<11, 3>, stand_in_model<13, 4>, stand_in_model<15, 5>,
                        stand_in_model<23, 6>, stand_in_model<23, 7>},
    .scale_factor_models = {stand_in_model<64, 1>, stand_in_model<64, 2>, stand_in_model<64, 3>,
                            stand_in_model<64, 4>, stand_in_model<64, 5>, stand_in_model<64, 6>,
                            stand_in_model<64, 7>},
    .cband_si_lengths =
        table_math::make_table<32>([](int type) { return static_cast<uint8_t>(5 + type % 5); }),
    .bases = table_math::make_table<23>([](int row) {
      // Multiples of 7 that never repeat, from 0 to 7 * 183 = 1281 in the last row.
      return table_math::make_table<8>(
          [=](int column) { return static_cast<uint16_t>(7 * (8 * row + column)); });
    }),
    .context_offsets =
        table_math::make_table<512>([](int context) { return static_cast<uint16_t>(context * 37 % 512); }),
    .probabilities = stand_in_probabilities};

}  // namespace vemo::test
