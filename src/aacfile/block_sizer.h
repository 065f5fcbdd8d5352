// ADIF has no frame lengths, so the length of a block is found by parsing it with the decoder's parser, set
// to Purpose::sizing. Results are the decoder's codes.
#pragma once

#include <cstdint>

#include "aac/reader_interface.h"
#include "common/decoder_ops.h"
#include "common/handle.h"
#include "common/memory.h"
#include "vemo/codec.h"

namespace vemo::aacfile {

// The length in bytes of the block at the start of `input`. Nothing is kept between calls.
int zaacfd_zaacd_pre(uint32_t sample_rate, const zcmn_bs_buf* input, uint32_t* length);

// It lives for one block.
struct zaacfd_zaacd_ctx : Handle<magic_word("AACD")> {
  uint32_t sample_rate = 0;
  BitCursor bits;
  aac::ElementMap elements;
  AlignedOwned<aac::RawBlock> work;
  zcmn_dec_ops<zaacfd_zaacd_ctx> ops;
};

// The parser's routines as the sizer runs them.
int zaacfd_zaacd_vld(zaacfd_zaacd_ctx& sizer);
int zaacfd_zaacd_vld_ics(BitCursor& bits, int rate_index, bool common_window, aac::Channel& channel);
int zaacfd_zaacd_ics_info(BitCursor& bits, aac::WindowLayout& layout);

// These do not depend on the purpose.
inline constexpr auto zaacfd_zaacd_get_ch_num = &aac::ElementMap::zaacd_get_ch_num;
inline constexpr auto& zaacfd_zaacd_cc_gain = aac::zaacd_cc_gain;
inline constexpr auto& zaacfd_zaacd_escape = aac::zaacd_escape;
inline constexpr auto& zaacfd_zaacd_rate_to_sfi = aac::zaacd_rate_to_sfi;
inline constexpr auto& zaacfd_zaacd_window_grouping = aac::zaacd_window_grouping;
inline constexpr auto& zaacfd_zaacd_sign_pair = aac::zaacd_sign_pair;

}  // namespace vemo::aacfile
