// Reconstructing one tile: from the core's samples through the extensions to finished samples.
#pragma once

#include <cstdint>

#include "common/memory.h"
#include "wma/channel_ext/core_samples.h"
#include "wma/channel_ext/tile_transform.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

class TileProcessor {
 public:
  TileProcessor(pro::zwmadp_plus_state& plus, CoreSamples& core, int largest_tile)
      : plus_(plus), core_(core), largest_tile_(largest_tile) {}

  [[nodiscard]] bool allocate();
  void clear_history() { std::ranges::fill(history_, 0); }

  // Finishes the samples from the centre of the previous tile to that of this one, or to the end of the
  // stream's last tile.
  Status zwmadp_chex_process_tile(zwmadp_chex_tile& tile);
  int32_t* output(int channel) { return &output_[channel * 3 * largest_tile_ / 2]; }

 private:
  TileSizes output_sizes(const zwmadp_chex_tile& tile) const;
  void analyse(const zwmadp_chex_tile& tile, int channel);
  Status extend_frequencies(zwmadp_chex_tile& tile, int channel);
  Status synthesise(const zwmadp_chex_tile& tile, int channel);

  pro::zwmadp_plus_state& plus_;
  CoreSamples& core_;
  const int largest_tile_;

  // As long as the largest tile.
  AlignedBuffer<int32_t> spectrum_;  // twice, for the samples that it is made of
  AlignedBuffer<int32_t> coded_spectrum_;
  AlignedBuffer<int32_t> work_;

  // For each channel.
  AlignedBuffer<int32_t> history_;
  AlignedBuffer<int32_t> output_;
};

}  // namespace vemo::wma::channel_ext
