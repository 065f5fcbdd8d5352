// The scales of plus versions 2 and 3. A channel sends one set for a subframe, or a set for each tile of a
// pass at once.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

enum class ScaleForm : uint8_t {
  own,
  predicted,    // from the first channel's
  recon_bands,  // of the bands below the extension
};

// What is to be read. Each set has the length that it is to get.
struct ScaleRequest {
  std::span<ScaleSet> sets;
  ScaleForm form = ScaleForm::own;
  int values_before = 0;  // that the channel has read for this pass
};

// With the coder of the step given.
Status read_scale_sets(Tile& tile, int step, const ScaleRequest& request);
// The sets of the current channel's scale bands.
Status zwmadp_freqex_dec_scales(Tile& tile, std::span<ScaleSet> sets, int values_before = 0);

// The two coders: a symbol for each value, and runs and levels.
Status zwmadp_freqex_dec_scales_c1(Tile& tile, const ScaleRequest& request);
Status zwmadp_freqex_dec_scales_c3(Tile& tile, const ScaleRequest& request);

// Reads the mode of each set, and the first value of the absolute ones. Returns what is added to all values.
int read_set_modes(int step, const ScaleRequest& request, BitInput& bits);

// The values that are left to read after that.
inline std::span<int32_t> coded_values(const ScaleSet& set) {
  return set.values.subspan(set.mode == ScaleMode::absolute && !set.values.empty());
}

}  // namespace vemo::wma::frequency_ext
