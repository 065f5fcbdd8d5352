// Writing streams that go through the tile ring.
#pragma once

#include <optional>
#include <vector>

#include "wma/channel_ext/global_params.h"
#include "wma/pro/writer.h"

namespace vemo::test {

// Plus mode 2 with channel extension and up to 8 blocks of parameters in a frame. The tile code 0 gives two
// tiles to a frame, 4 gives four to eight, and 7 four to sixteen.
constexpr uint32_t channel_ext_options(uint32_t tile_code) { return 0x2C04 | tile_code << 3; }

// Frames with noise in the levels of the first `channels`, cut in different ways. The last ends the stream.
std::vector<ProFrame> noise_frames(int count, int channels = 1, bool is_cut = true);

// The indexes of a band. The scales have 33 levels, the correlation 6, and the angle 5 or in the gain form 6.
struct PairBand {
  int first = 0;
  int second = 5;
  int angle = 0;
  bool is_sum = true;
};

struct PairBlock {
  std::vector<PairBand> bands = {{}};  // the bands beyond the list repeat its last
  int config = 0;                      // of 4, 8, 10 ... bands
  bool from_tile = false;              // predicted from the previous block, not from the band below
  bool is_between_tiles = false;
};

// Writes the plus bits of frames whose only tool is channel extension.
class PairWriter {
 public:
  bool gain_form = false;
  wma::channel_ext::TilingMode tiling = wma::channel_ext::TilingMode::fixed;
  std::vector<bool> split_flags;

  // An empty tile has no parameters of its own.
  void put(ProFrame& frame, bool has_header, const std::vector<std::optional<PairBlock>>& tiles);

 private:
  void put_globals(BitBuilder& bits) const;
  void put_block(BitBuilder& bits, const PairBlock& block);

  std::array<PairBand, wma::channel_ext::max_bands> latest_{};
};

}  // namespace vemo::test
