/*
 * Does the bookkeeping of the tile ring: which tiles are neighbours, which are ready or waiting,
 * what part of them is handed out and when their slots are freed. Slots are reused, so a neighbour
 * is recognised by its sequence number and not by its place alone. A reconstructed tile stays
 * until a later one has been finished, because its second half is still owed.
 */
#include "wma/channel_ext/tile_ring.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vemo::wma::channel_ext {
namespace {

using enum TileStatus;

zwmadp_chex_tile* neighbour(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile, int delta) {
  zwmadp_chex_tile& other = ring.tiles[zwmadp_recon_proc_buf_pos(ring, tile, delta)];
  return other.has(add) && other.seq == tile.seq + delta ? &other : nullptr;
}

void zwmadp_chex_rel_cx_code_anchor(zwmadp_chex_tile& tile) { tile.code_anchor.set(nullptr); }

void zwmadp_chex_release_cx_anchor(zwmadp_chex_tile& tile) {
  zwmadp_chex_rel_cx_code_anchor(tile);
  tile.recon_anchor.set(nullptr);
}

void zwmadp_rfx_release_tile_info(zwmadp_chex_tile& tile) {
  tile.fex_info = -1;
  tile.is_last_fex = false;
}

void zwmadp_chex_set_tile_not_in_use(zwmadp_chex_tile& tile) {
  // `construct_at` builds a fresh tile over the old one without running destructors, so the
  // anchors have to let go first.
  zwmadp_chex_release_cx_anchor(tile);
  std::construct_at(&tile);
}

bool is_ready_for_chex(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile) {
  if (tile.has(no_cx)) return true;
  if (!tile.has(code)) return false;
  if (tile.has(last_tile)) return true;
  const ParamBlock* block = tile.recon_anchor.get();
  return tile.has(next_known) &&
         (!block || block->is_between_tiles || zwmadp_chex_next_params_coded(ring, tile));
}

}  // namespace

TileRun waiting_tiles(const zwmadp_recon_proc& ring) {
  // With 8 slots, a cursor at 6 and an end at 1 this gives (1 - 6 + 8) % 8 = 3. Equal positions
  // mean an empty run, so the waiting tiles can never fill the whole ring.
  return {ring.recon_cursor, zwmadp_chex_off_set_buf(ring, ring.recon_end, -ring.recon_cursor)};
}

zwmadp_chex_tile* zwmadp_chex_next_tile(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile) {
  return neighbour(ring, tile, 1);
}

zwmadp_chex_tile* zwmadp_chex_prv_tile(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile) {
  return neighbour(ring, tile, -1);
}

zwmadp_chex_tile* find_next_params(zwmadp_recon_proc& ring, zwmadp_chex_tile* tile) {
  for (; tile; tile = zwmadp_chex_next_tile(ring, *tile)) {
    if (tile->has(no_cx) || tile->has(last_tile)) return tile;
    if (!tile->has(code)) break;
    if (tile->has_new_params) return tile;
  }
  return nullptr;
}

bool zwmadp_chex_tile_rdy_for_recon(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile, bool chex_enabled,
                                    bool fex_enabled) {
  const bool has_window = tile.has(next_known) || tile.has(last_tile);
  if (fex_enabled && !tile.has(no_fx) && !(tile.has(code_fx) && has_window)) return false;
  return chex_enabled ? is_ready_for_chex(ring, tile) : fex_enabled || has_window;
}

HalfTile zwmadp_chex_get_1st_half_pts(const zwmadp_chex_tile& tile) {
  // With a size of 1024 and output from 600 to 1024, this half is 512 to 512, which is empty, and
  // the second half is 600 to 1024.
  return {std::min(tile.size / 2, tile.output_start), std::min(tile.size / 2, tile.output_end)};
}

HalfTile zwmadp_chex_get_2nd_half_pts(const zwmadp_chex_tile& tile) {
  return {std::max(tile.size / 2, tile.output_start), std::max(tile.size / 2, tile.output_end)};
}

void zwmadp_rfx_set_recon_tile_info(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile) {
  tile.fex_info = ring.fex.count++;
  tile.is_last_fex = false;
}

void zwmadp_chex_release_done_tiles(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile, bool fex_enabled) {
  zwmadp_chex_rel_cx_code_anchor(tile);
  if (fex_enabled && tile.fex_info >= 0 && !tile.is_last_fex) return;
  for (zwmadp_chex_tile* done = zwmadp_chex_prv_tile(ring, tile); done;) {
    // The step back is taken before the slot is cleared, since clearing wipes the sequence number
    // that the search goes by.
    zwmadp_chex_set_tile_not_in_use(*std::exchange(done, zwmadp_chex_prv_tile(ring, *done)));
  }
  zwmadp_rfx_release_tile_info(tile);
}

void release_all_tiles(zwmadp_recon_proc& ring) {
  for (zwmadp_chex_tile& tile : ring.tiles) zwmadp_chex_set_tile_not_in_use(tile);
  ring.params = ring.fex = {};
  ring.add_cursor = ring.recon_cursor = ring.recon_end = ring.next_seq = ring.tiles_ahead = 0;
  ring.span_start = ring.span_pending = 0;
  ring.tiling_started = ring.last_tile_seen = false;
}

void zwmadp_chex_shift_pts(zwmadp_recon_proc& ring, int delta) {
  // Once `next_seq` reaches 2^28, that much is taken off it, the span start and the tiles alike.
  // Tiles may turn negative, but the differences hold: 0x0fffffff and 0x10000000 become -1 and 0.
  const int seq_delta = ring.next_seq & 0x10000000;
  ring.next_seq -= seq_delta;
  ring.span_start -= seq_delta;
  for (zwmadp_chex_tile& tile : ring.tiles) {
    if (zwmadp_chex_tile_not_in_use(tile)) continue;
    tile.start -= delta;
    tile.seq -= seq_delta;
  }
}

}  // namespace vemo::wma::channel_ext
