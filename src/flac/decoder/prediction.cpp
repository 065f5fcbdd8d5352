#include "flac/decoder/prediction.h"

#include <algorithm>
#include <utility>

#include "common/fixed_point.h"
#include "common/kernel.h"

namespace vemo::flac {
namespace {

// The residual of a fixed predictor is the signal's difference of that order, so running sums undo it.
template <size_t Order>
VEMO_INLINE void sum_differences(std::span<int32_t> block) {
  // Element 0 is the latest sample, and each further one the next higher difference at that place.
  std::array<Wrapping, Order> differences{};
  for (Wrapping value : block.first(Order)) {
    for (Wrapping& difference : differences) value -= std::exchange(difference, value);
  }
  for (int32_t& sample : block.subspan(Order)) {
    Wrapping value = sample;
    for (size_t i = Order; i-- > 0;) value = differences[i] += value;
    sample = value.value;
  }
}

void zflac_pred_fixed_o1(std::span<int32_t> block) { sum_differences<1>(block); }
void zflac_pred_fixed_o2(std::span<int32_t> block) { sum_differences<2>(block); }
void zflac_pred_fixed_o3(std::span<int32_t> block) { sum_differences<3>(block); }
void zflac_pred_fixed_o4(std::span<int32_t> block) { sum_differences<4>(block); }

// Coefficients have at most 15 bits, so the sum cannot leave 64. Each sample waits for the one before it:
// that one stays in a register, and its term is added last.
template <size_t Extent>
VEMO_INLINE void predict(std::span<int32_t> block, std::span<const int32_t, Extent> coefficients, int shift) {
  const size_t order = coefficients.size();
  std::array<int32_t, std::min<size_t>(Extent, max_lpc_order)> weights;  // the stores cannot alias a copy
  std::ranges::copy(coefficients, weights.begin());

  int32_t latest = block[order - 1];
  for (int32_t *sample = block.data() + order, *end = block.data() + block.size(); sample != end; ++sample) {
    int64_t sum = 0;
#pragma GCC unroll 12
    for (size_t lag = order; lag > 1; --lag) sum += mul_wide(weights[lag - 1], *(sample - lag));
    sum += mul_wide(weights[0], latest);
    *sample = latest = wrap_add(*sample, static_cast<int32_t>(sum >> (shift & 31)));
  }
}

template <size_t Order>
VEMO_CLONED void predict_with_order(std::span<int32_t> block, const int32_t* coefficients, int shift) {
  predict(block, std::span<const int32_t, Order>(coefficients, Order), shift);
}

// The orders that the streamable subset allows up to 48 kHz, which are those of nearly all files.
constexpr auto unrolled_predictors = []<size_t... Index>(std::index_sequence<Index...>) {
  return std::array{predict_with_order<Index + 1>...};
}
(std::make_index_sequence<12>());

VEMO_CLONED void zflacd_recon_left_side(int32_t* left, int32_t* side, int count) {
  for (int i = 0; i < count; ++i) side[i] = wrap_sub(left[i], side[i]);
}

VEMO_CLONED void zflacd_recon_right_side(int32_t* side, int32_t* right, int count) {
  for (int i = 0; i < count; ++i) side[i] = wrap_add(side[i], right[i]);
}

VEMO_CLONED void zflacd_recon_mid_side(int32_t* mid, int32_t* side, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t right = wrap_sub(mid[i], side[i] >> 1);
    mid[i] = wrap_add(right, side[i]);
    side[i] = right;
  }
}

}  // namespace

const std::array<FixedPredictor*, max_fixed_order> zflac_tbl_fn_pred_fixed = {
    zflac_pred_fixed_o1, zflac_pred_fixed_o2, zflac_pred_fixed_o3, zflac_pred_fixed_o4};

const std::array<Decorrelator*, 3> zflac_tbl_fn_recon = {zflacd_recon_left_side, zflacd_recon_right_side,
                                                         zflacd_recon_mid_side};

void zflac_pred_const(int32_t value, std::span<int32_t> block) { std::ranges::fill(block, value); }

void zflac_pred_lpc(std::span<int32_t> block, std::span<const int32_t> coefficients, int shift) {
  if (coefficients.size() <= unrolled_predictors.size()) {
    unrolled_predictors[coefficients.size() - 1](block, coefficients.data(), shift);
  } else {
    predict(block, coefficients, shift);
  }
}

void zflacd_recon_sft_left(std::span<int32_t> block, int shift) {
  for (int32_t& sample : block) sample <<= shift;
}

}  // namespace vemo::flac
