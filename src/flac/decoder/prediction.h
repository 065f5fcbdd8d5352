// Turning residuals into samples, in place. All arithmetic wraps, as a corrupt stream can make it do.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vemo::flac {

inline constexpr int max_fixed_order = 4;
inline constexpr int max_lpc_order = 32;

void zflac_pred_const(int32_t value, std::span<int32_t> block);

// By order - 1. A block starts with as many warm-up samples as the predictor's order.
using FixedPredictor = void(std::span<int32_t> block);
extern const std::array<FixedPredictor*, max_fixed_order> zflac_tbl_fn_pred_fixed;

// The first coefficient weighs the latest sample.
void zflac_pred_lpc(std::span<int32_t> block, std::span<const int32_t> coefficients, int shift);

// Restores the wasted bits.
void zflacd_recon_sft_left(std::span<int32_t> block, int shift);

// By channel assignment - 8: the two coded channels become left and right.
using Decorrelator = void(int32_t* first, int32_t* second, int count);
extern const std::array<Decorrelator*, 3> zflac_tbl_fn_recon;

}  // namespace vemo::flac
