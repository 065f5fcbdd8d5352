// Writing Pro streams from quantised spectra. All channels of a frame are cut alike.
#pragma once

#include <optional>
#include <vector>

#include "wma/decoding.h"
#include "wma/pro/channel_groups.h"
#include "wma/stand_in/tables.h"

namespace vemo::test {

using Levels = std::vector<int32_t>;

// Length prefixes and up to 16 subframes; with the second, the adaptive variant.
inline constexpr uint32_t pro_options = 0x60;
inline constexpr uint32_t pro_adaptive_option = 0x2000;

// Frames of 2048 samples.
zwmad_initdsc pro_descriptor(uint32_t channels, uint32_t bits = 16, uint32_t adv_opts = 0);

// One channel's levels. Those beyond the list are zeros. For the adaptive variant the seed chooses the codes;
// for the fixed one, whether it is odd.
struct LevelFormat {
  wma::BandLayout bands;  // of the subframe
  bool is_adaptive = false;
  std::optional<int> vec_count{};
  unsigned seed = 0;
};
void put_levels(BitBuilder& bits, Levels levels, const LevelFormat& format);

// The syntax needs no `matrix` and no `count`. No groups stand for one without a transform.
void put_groups(BitBuilder& bits, std::vector<wma::pro::zwmadp_ch_grp> groups, int channels, int band_count);

struct ProChannel {
  Levels levels{};  // none when it is not coded
  int quant_offset = 0;
  std::vector<int> mask{};  // of the frame's first subframe, in dB; the bands beyond the list repeat its last
  std::optional<int> vec_count{};  // for all channels or none
};

// A level l of a band at the top of its mask gives a cosine of amplitude l * 10^(quant_idx / 20) * 2 / size.
struct ProSubframe {
  int size = 2048;
  std::vector<ProChannel> channels{};  // those beyond the list are not coded
  std::vector<wma::pro::zwmadp_ch_grp> groups{};
  int quant_idx = 90;
  BitBuilder plus{};
};

struct ProFrame {
  std::vector<ProSubframe> subframes = {{}};
  std::optional<BitBuilder> mixing{};  // what follows the flag that there is a matrix
  std::optional<int> skip_start{};
  std::optional<int> skip_end{};
};

BitBuilder pro_frame(const zwmad_initdsc& descriptor, const ProFrame& frame);
// With VEMO_WMA_SEEDS naming a folder, the stream is also written there as a seed of the `wma` fuzz target.
WmaStream pro_stream(const zwmad_initdsc& descriptor, const std::vector<ProFrame>& frames);

// As decode_wma, with other codes than the library's.
DecodedWma decode_pro(const WmaStream& stream, const wma::pro::TableSet& tables = stand_in_tables());

}  // namespace vemo::test
