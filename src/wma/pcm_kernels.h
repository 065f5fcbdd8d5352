#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::wma {

namespace portable {
// Each saturates `count` samples of every plane to 16 bits and interleaves them.
// For one or two channels.
void zwmad_recon_core_std(const int32_t* const* planes, int count, int channels, int16_t* output);
// For one to eight.
void zwmad_recon_core_pro(const int32_t* const* planes, int count, int channels, int16_t* output);
}  // namespace portable

namespace neon {
decltype(portable::zwmad_recon_core_std) zwmad_recon_core_std;
decltype(portable::zwmad_recon_core_pro) zwmad_recon_core_pro;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::wma
