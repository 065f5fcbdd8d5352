// The envelope of the LPC mode: the inverse fourth root of a tenth-order predictor's power spectrum.
#pragma once

#include <array>
#include <cstdint>

#include "wma/bit_input.h"
#include "wma/standard/spectrum.h"

namespace vemo::wma::standard {

inline constexpr int lpc_order = 10;

using LspIndices = std::array<uint8_t, lpc_order>;
using Predictor = std::array<double, lpc_order + 1>;  // A(z), starting with 1

Predictor zwmad_lpc_lsp2lpc(const LspIndices& indices);

// The weights at the frequencies pi k / points, of which the subframe uses the first.
Status zwmad_lpc_lpc2spctrm(const Predictor& predictor, int points, int sfrm_size, LpcWeights& weights);

// Reads one element and evaluates it. A channel that is not coded sends nothing and gets flat weights.
Status zwmad_lpc_dec_weights(LpcWeights& weights, bool coded, int points, int sfrm_size, BitInput& bits);

// Fits the weights to a subframe that brings none of its own.
Status zwmad_lpc_resample_weights(LpcWeights& weights, int sfrm_size);

// Sets the scales of a channel's noise bands from its weights.
void scale_noise_bands(const LpcWeights& weights, std::span<NoiseBand> bands);

fast_float sqrt_ratio_fastfloat(fast_float a, fast_float b);

}  // namespace vemo::wma::standard
