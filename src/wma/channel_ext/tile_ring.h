// The tiles of time on which channel extension, and frequency extension in the reconstruction domain, work.
// They run across all channels, and lag behind the core because each overlaps the next.
#pragma once

#include <cstdint>
#include <iterator>

#include "common/memory.h"
#include "wma/channel_ext/param_block.h"

namespace vemo::wma::channel_ext {

enum class TileStatus : uint32_t {
  add = 1 << 0,         // the slot is in use
  code = 1 << 2,        // its channel-extension parameters have been decoded
  next_known = 1 << 3,  // the next tile has been added
  last_tile = 1 << 4,   // of the stream
  no_cx = 1 << 5,
  code_fx = 1 << 7,
  no_fx = 1 << 8,
  mlt_proc = 1 << 11,
  code_bs = 1 << 13,  // frequency extension has gains for the bands below it
};

// Sizes and positions are counted at the stream's rate.
struct zwmadp_chex_tile {
  int start = 0;   // from the start of the frame being decoded
  int offset = 0;  // from the start of its own frame
  int seq = 0;     // neighbours in the ring belong together when these follow each other
  int index_in_frame = 0;
  uint32_t status = 0;
  uint32_t channel_mask = 0;  // bit c for channel c

  int prev_size = 0;
  int size = 0;
  int next_size = 0;  // 0 at the end of the stream

  // The part of it that is handed out.
  int output_start = 0;
  int output_end = 0;

  bool has_new_params = false;
  int age = 0;          // 1 in a tile with new parameters, and one more in each that follows
  Anchor code_anchor;   // the latest parameters coded
  Anchor recon_anchor;  // those in whose span it lies

  // Frequency extension keeps a record for each tile of a pass.
  int fex_info = -1;         // the index of the tile's, while it has one
  bool is_last_fex = false;  // of its pass
  bool no_fex = false;       // what the subframes that cover it say

  bool has(TileStatus flag) const { return status & static_cast<uint32_t>(flag); }
  void set(TileStatus flag) { status |= static_cast<uint32_t>(flag); }
  void clear(TileStatus flag) { status &= ~static_cast<uint32_t>(flag); }
};

// Tiles that follow each other in the ring.
struct TileRun {
  int cursor = 0;  // the slot of the first
  int count = 0;
};

struct zwmadp_recon_proc {
  Buffer<zwmadp_chex_tile> tiles;
  int most_fex_tiles = 0;      // of one pass
  int spectrum_frac_bits = 0;  // of a tile's spectrum; negative where the samples leave no room

  // Tiles are added, get their parameters, are reconstructed, and are released. The runs are those of the
  // current subframe, and are empty in all but one subframe of a frame.
  int add_cursor = 0;
  TileRun params;  // those of the frame
  TileRun fex;     // a pass: the tiles that the core has all samples for at the end of the frame
  int recon_cursor = 0;
  int recon_end = 0;  // the slot behind those that can be reconstructed

  int next_seq = 0;
  int tiles_ahead = 0;  // of the next frame, with frame-aligned tiling

  // The span of the next parameters starts at this sequence number. That of the latest may reach tiles that
  // are still to come.
  int span_start = 0;
  int span_pending = 0;

  bool tiling_started = false;
  bool last_tile_seen = false;

  int size() const { return static_cast<int>(tiles.size()); }
};

// The slot `delta` places on, at most once round the ring.
inline int zwmadp_chex_off_set_buf(const zwmadp_recon_proc& ring, int slot, int delta) {
  return (slot + delta + ring.size()) % ring.size();
}
inline int zwmadp_recon_proc_buf_pos(const zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile, int delta) {
  return zwmadp_chex_off_set_buf(ring, static_cast<int>(&tile - ring.tiles.data()), delta);
}

inline zwmadp_chex_tile& tile_at(zwmadp_recon_proc& ring, int slot, int delta = 0) {
  return ring.tiles[zwmadp_chex_off_set_buf(ring, slot, delta)];
}

// For walking over a run.
struct TileRange {
  zwmadp_recon_proc& ring;
  TileRun run;

  TileRange begin() const { return *this; }
  std::default_sentinel_t end() const { return {}; }
  bool operator==(std::default_sentinel_t) const { return run.count == 0; }
  zwmadp_chex_tile& operator*() const { return ring.tiles[run.cursor]; }
  void operator++() { run = {zwmadp_chex_off_set_buf(ring, run.cursor, 1), run.count - 1}; }
};
inline TileRange tiles_of(zwmadp_recon_proc& ring, TileRun run) { return {ring, run}; }

// Those that can be reconstructed, and have not been.
TileRun waiting_tiles(const zwmadp_recon_proc& ring);

// Null where the ring has no such tile.
zwmadp_chex_tile* zwmadp_chex_next_tile(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile);
zwmadp_chex_tile* zwmadp_chex_prv_tile(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile);

inline bool zwmadp_chex_tile_not_in_use(const zwmadp_chex_tile& tile) { return tile.status == 0; }

// The first tile from `tile` on that brings parameters, or after which none can come. Null if the ring does
// not tell yet.
zwmadp_chex_tile* find_next_params(zwmadp_recon_proc& ring, zwmadp_chex_tile* tile);
inline bool zwmadp_chex_next_params_coded(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile) {
  return find_next_params(ring, &tile) != nullptr;
}

// Whether the tools that the stream allows have all that they need for the tile.
bool zwmadp_chex_tile_rdy_for_recon(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile, bool chex_enabled,
                                    bool fex_enabled);

// What is handed out of either half of a tile.
struct HalfTile {
  int begin;
  int end;

  int count() const { return end - begin; }
};
HalfTile zwmadp_chex_get_1st_half_pts(const zwmadp_chex_tile& tile);
HalfTile zwmadp_chex_get_2nd_half_pts(const zwmadp_chex_tile& tile);

// Adds the tile to the pass.
void zwmadp_rfx_set_recon_tile_info(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile);

// After a tile's reconstruction. It stays for its second half; frequency extension keeps a whole pass.
void zwmadp_chex_release_done_tiles(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile, bool fex_enabled);
void release_all_tiles(zwmadp_recon_proc& ring);

// Moves the origin of the positions on by `delta`, and keeps the sequence numbers small.
void zwmadp_chex_shift_pts(zwmadp_recon_proc& ring, int delta);

}  // namespace vemo::wma::channel_ext
