#pragma once

#include <cstdint>

#include "vemo/codec.h"

namespace vemo {

// The operation slots of a decoder handle, installed by its platform init and cleared by its platform deinit.
// The public entry points call through them.
template <typename Context, typename Status = zcmn_dec_stat, typename Fourth = int(Context*)>
struct zcmn_dec_ops {
  int (*ready)(Context*) = nullptr;   // allocates the working memory
  void (*flush)(Context*) = nullptr;  // frees it
  int (*dec)(Context*, const zcmn_bs_buf*, zcmn_pcm_buf*, Status*) = nullptr;
  Fourth* fourth = nullptr;  // the decoder's own; for most, the reset
  uint32_t platform = 0;
};

}  // namespace vemo
