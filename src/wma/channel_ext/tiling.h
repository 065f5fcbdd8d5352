// Cutting frames into the tiles of the ring.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

// The subframes of a frame, in the order in which they are decoded.
struct TileConfig {
  struct Entry {
    int start;
    int size;
    uint32_t channel_mask;
  };

  int count = 0;
  std::array<Entry, size_t{2} * max_subframes> entries{};  // streams with a ring have two channels at most

  std::span<const Entry> subframes() const { return std::span(entries).first(count); }
};

TileConfig zwmadp_conv_sfrm_config_to_tile_config(const zwmad_audio_obj& audio);

// The most tiles that a frame can have, and how many it has if none is split.
int zwmadp_recon_proc_get_max_tiles(uint32_t adv_opts);
int base_tile_count(uint32_t adv_opts);

// Around each subframe. The tiles of a frame are added in its last subframe; with frame-aligned tiling, in
// the first subframe of the frame before.
Status zwmadp_chex_init_sfrm_tiling_info(pro::zwmadp_plus_state& plus);
void zwmadp_chex_end_sfrm_tiling_inf(pro::zwmadp_plus_state& plus);

// The subframe has brought no parameters for channel extension, or none for frequency extension.
void zwmadp_chex_set_no_code_cx(pro::zwmadp_plus_state& plus);
void zwmadp_chex_set_no_code_rfx(pro::zwmadp_plus_state& plus);

}  // namespace vemo::wma::channel_ext
