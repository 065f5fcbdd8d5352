/*
 * Turns bits into the quantiser indexes of channel-extension parameters, and indexes into Q22
 * values. The readers take the index the caller predicts and return the new one, from which the
 * caller can predict again. Gains are computed as powers of ten when asked for, while power ratios
 * come from tables built at compile time.
 */
#include "wma/channel_ext/param_codes.h"

#include <cmath>

#include "common/table_math.h"
#include "wma/pro/tile_header.h"

namespace vemo::wma::channel_ext {
namespace {

using pro::zwmadp_freqex_get1_of_nvals;

// Far beyond any quantiser. Differences can add up without end.
constexpr int most_scale_index = 1 << 16;

// 10^(k * step) for k from -Reach to Reach.
template <int Reach>
constexpr auto make_ratios(double step) {
  std::array<int32_t, 2 * Reach + 1> ratios{};
  for (int k = -Reach; k <= Reach; ++k) {
    ratios[k + Reach] = table_math::to_fixed(table_math::pow(10, k * step), param_frac_bits);
  }
  return ratios;
}

constexpr auto coarse_ratios = make_ratios<17>(5.0 / 33);
// The longest reach that fits: 10^(108/40) is about 501, which in Q22 is just below 2^31, while k
// = 109 would overflow.
constexpr auto fine_ratios = make_ratios<108>(1.0 / 40);

int32_t from_the_middle(std::span<const int32_t> table, int index) {
  const int reach = static_cast<int>(table.size() / 2);
  return table[reach + std::clamp(index, -reach, reach)];
}

// The symbol behind max_sym is an escape to all the larger values.
int zwmadp_plus_get_idx2(Tree tree, int max_sym, int count, int low_bits, BitInput& bits) {
  int value = zwmad_huff_dec_get(tree, bits);
  if (value == max_sym + 1) value += zwmadp_freqex_get1_of_nvals(count - value, bits);
  return value << low_bits | bits.number(low_bits);
}

int zwmadp_cx_dec_huff_idx(const ScaleCode& code, BitInput& bits) {
  return zwmadp_plus_get_idx2(code.tree, code.max_sym, code.symbol_count, code.shift, bits);
}

}  // namespace

int zwmadp_cx_dec_scale(const ScaleCode& code, int previous, BitInput& bits) {
  const int magnitude = zwmadp_cx_dec_huff_idx(code, bits);
  // A magnitude of 0 has no sign bit. For the others a set bit means a rise.
  const int change = magnitude == 0 || bits.flag() ? magnitude : -magnitude;
  return std::clamp(previous + change, -most_scale_index, most_scale_index);
}

int zwmadp_cx_dec_uniform(const zwmadp_uniform_quant& quant, bool is_symmetric, int previous,
                          BitInput& bits) {
  // The changes that keep the index in range. With top index 8, no symmetry and 3 as previous they
  // are -3 to 5: magnitude 2 needs a sign bit, but 4 can only be a rise, so no bit is read and the
  // result is 7.
  const int low = (is_symmetric ? -quant.top_index : 0) - previous;
  const int high = quant.top_index - previous;
  // Starts above 0 only if the prediction is itself out of range, and then forces a move back into
  // it.
  int magnitude = std::abs(std::clamp(0, low, high));
  while (magnitude < std::max(-low, high) && bits.flag()) ++magnitude;
  const bool can_rise = magnitude <= high;
  const bool can_fall = -magnitude >= low && magnitude > 0;
  return previous + (can_rise && (!can_fall || bits.flag()) ? magnitude : -magnitude);
}

int read_phase(const zwmadp_uniform_quant& quant, int previous, BitInput& bits) {
  const int half_turn = quant.levels - 1;
  int index = previous;
  if (bits.flag()) {
    const int code = zwmadp_freqex_get1_of_nvals(2 * half_turn - 1, bits);
    // Codes 0, 1, 2 and 3 mean +1, -1, +2 and -2. No change is what the clear flag says.
    index += code % 2 == 0 ? code / 2 + 1 : -(code / 2 + 1);
  }
  while (index > half_turn) index -= 2 * half_turn;
  while (index <= -half_turn) index += 2 * half_turn;
  return index;
}

int32_t zwmadp_cx_pow10_q22(int32_t x) {
  return truncate_to<int32_t>(std::pow(10.0, double{static_cast<float>(x) / param_one}) * param_one);
}

int32_t gain_of(const zwmadp_uniform_quant& quant, int index) {
  return std::clamp(zwmadp_cx_pow10_q22(saturate<int32_t>(mul_wide(quant.step, index))), least_gain,
                    most_gain);
}

int32_t power_ratio_of(int scale_level_index, int index) {
  // Levels 1, 2 and 3 take every fourth, second and single entry of the fine table: index 3 at
  // level 1 is entry 12 from the middle, 10^0.3 or about 2.
  return scale_level_index == 0 ? from_the_middle(coarse_ratios, index)
                                : from_the_middle(fine_ratios, index << (3 - scale_level_index));
}

}  // namespace vemo::wma::channel_ext
