// The Huffman codes of envelopes and noise floors. f_ codes deltas along frequency, t_ along time.
#pragma once

#include "common/bit_reader.h"
#include "common/huffman.h"

namespace vemo::aac::sbr {

// A complete prefix code for the values from `lowest` up.
struct DeltaCode {
  static constexpr int root_bits = 5;

  const HuffmanEntry* tree;
  int lowest;
};

template <const auto& Codes>
inline constexpr auto delta_tree = make_huffman_tree<Codes, DeltaCode::root_bits>();

template <const auto& Codes>
constexpr DeltaCode delta_code(int lowest) {
  return {delta_tree<Codes>.data(), lowest};
}

inline int zaacd_vld_sbr_huff(const DeltaCode& code, BitCursor& bits) {
  const HuffmanEntry entry = huffman_lookup(code.tree, DeltaCode::root_bits, bits.word());
  bits.skip(entry.length);
  return code.lowest + entry.symbol;
}

extern const DeltaCode f_env_1_5db, t_env_1_5db, f_env_3_0db, t_env_3_0db;
extern const DeltaCode f_env_bal_1_5db, t_env_bal_1_5db, f_env_bal_3_0db, t_env_bal_3_0db;
extern const DeltaCode t_noise_3_0db, t_noise_bal_3_0db;

}  // namespace vemo::aac::sbr
