// The arithmetic decoder, which runs through all layers of a frame and keeps account of their bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "aac/bsac/tables.h"
#include "common/bit_reader.h"

namespace vemo::aac::bsac {

class ArithmeticDecoder {
 public:
  static constexpr int failed = -1;

  explicit ArithmeticDecoder(BitCursor& bits) : bits_(bits) {}

  // The next symbol, or `failed` for data that no encoder can have written.
  int zaacd_bsac_ac_decode(Model model) {
    const uint32_t unit = next_unit();
    if (unit == 0) return failed;
    const auto position = static_cast<int16_t>(value_ / unit);
    if (position < 0) return failed;
    int symbol = 0;
    uint32_t top = certainty;
    while (model[symbol] > position) top = model[symbol++];
    narrow(unit * model[symbol], unit * (top - model[symbol]));
    return symbol;
  }

  // The next bit, which is 0 with that probability.
  bool zaacd_decode_symbol2(uint32_t probability) {
    const uint32_t unit = next_unit();
    const uint32_t split = unit * probability;
    const bool bit = static_cast<int32_t>(split) <= static_cast<int32_t>(value_);
    narrow(bit ? split : 0, bit ? unit * certainty - split : split);
    return bit;
  }

  // What a layer leaves of its budget, or overdraws, passes to the next.
  void grant(int bits) { budget_ += bits; }
  bool has_budget() const { return budget_ > 0; }

 private:
  static constexpr int range_bits = 30;

  // Shifts the pending bits in, and gives the part of the range that stands for one unit of probability.
  uint32_t next_unit() {
    value_ = value_ << pending_ | bits_.read_long(pending_);
    return range_ << pending_ >> probability_bits;
  }

  // Bits are charged when they become due, before they are read.
  void narrow(uint32_t low, uint32_t range) {
    value_ -= low;
    range_ = range;
    pending_ = std::max(std::countl_zero(range) - (32 - range_bits), 0);
    budget_ -= pending_;
  }

  BitCursor& bits_;
  uint32_t value_ = 0;
  uint32_t range_ = 1;
  int pending_ = range_bits;
  int budget_ = 0;
};

}  // namespace vemo::aac::bsac
