// The sizes and number formats that the whole decoder shares.
#pragma once

namespace vemo::vorbis {

inline constexpr int max_channels = 2;
inline constexpr int min_block_size = 64;
inline constexpr int max_block_size = 8192;
inline constexpr int max_lines = max_block_size / 2;  // of one channel's spectrum

// Residues are Q8 and floor gains Q31. Their product, the spectrum, is Q24, as the samples are.
inline constexpr int residue_fraction_bits = 8;
inline constexpr int sample_fraction_bits = 24;
inline constexpr int gain_shift = residue_fraction_bits + 31 - sample_fraction_bits;

}  // namespace vemo::vorbis
