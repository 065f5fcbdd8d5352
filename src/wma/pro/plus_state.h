// What the extension layers share with each other and with the core.
#pragma once

#include "wma/pro/core.h"
#include "wma/pro/non_zero_masks.h"
#include "wma/pro/plus_options.h"
#include "wma/pro/table_set.h"

namespace vemo::wma {
namespace base_plus {
struct zwmadp_bp_state;
}
namespace channel_ext {
struct zwmadp_chex_state;
}
namespace frequency_ext {
struct State;
}
}  // namespace vemo::wma

namespace vemo::wma::pro {

// In the order in which a subframe's plus bits hold them.
enum class PlusElement : uint8_t { none, base_plus, peaks, channel_ext, frequency_ext, recon_fex };

// What the tile header says. The tools keep their flags until a frame has a header again.
struct TileHeader {
  bool is_coded = false;  // in this frame
  bool globals_decoded = false;

  bool peaks_coded = false;
  bool base_plus_coded = false;
  bool fex_coded = false;
  bool chex_coded = false;
  bool recon_fex_coded = false;
  bool more_plus_data = false;

  // Of the current subframe.
  PlusElement last_element = PlusElement::none;  // it needs no flag to tell that it is there
  bool base_plus_peeked = false;                 // the subframe has a base-plus tile
};

// The tiles of the tile header are the subframes: `audio.subframe.number` is the index of the current one.
struct zwmadp_plus_state {
  zwmad_audio_obj& audio;
  Core& core;
  const TableSet& tables;
  PlusOptions options{};

  // The layers' own states, which are there whenever the stream has any layer.
  base_plus::zwmadp_bp_state* bp = nullptr;
  channel_ext::zwmadp_chex_state* chex = nullptr;
  frequency_ext::State* fex = nullptr;

  bool fresh_start = true;        // there has been no tile header since the last discontinuity
  bool fresh_start_seen = false;  // this frame has the first
  bool tile_restart = true;       // no frame has been completed since then

  BitInput bits{};  // the current subframe's
  TileHeader tile{};
  NonZeroMasks masks{};

  const LayerCodes& codes() const { return *tables.layers; }
  bool has_bits() const { return bits.available() > 0; }
  // Whether channel extension takes the place of the channel transform.
  bool folds_channels() const { return options.chex_enabled && !tables.switches.frame_aligned_tiling; }
};

}  // namespace vemo::wma::pro
