// raw_data_block() (ISO/IEC 14496-3, 4.4.2). The coders that write a channel also count its bits for the rate
// loop, and then need no writer. Each returns its number of bits, whether or not the writer had room for
// them.
#pragma once

#include <cstdint>
#include <span>

#include "aac/encoder/coded_channel.h"
#include "common/huffman.h"
#include "vemo/bits.h"

namespace vemo::aac::encoder {

enum class BitMode : uint8_t { count, write };

template <BitMode Mode>
int zaace_section_data(zcmn_bsw* writer, const CodedChannel& channel);

template <BitMode Mode>
int zaace_scf_data(zcmn_bsw* writer, const CodedChannel& channel);

// The lines of one band, a multiple of 4. A book without codewords takes no bits.
template <BitMode Mode>
int zaace_spec_data(zcmn_bsw* writer, uint8_t book, std::span<const int32_t> lines);

// The escape sequence of a value whose magnitude is 16 or more.
Codeword zaace_fq_calc_bit_esc(int32_t value);

// The whole block, of one channel or a pair, up to a byte boundary.
int zaace_vlc(zcmn_bsw* writer, std::span<const CodedChannel> channels);

}  // namespace vemo::aac::encoder
