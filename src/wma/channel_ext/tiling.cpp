/*
 * Cuts frames into tiles, appends them to the ring and marks which of them got no parameters. A
 * subframe's tiling is started once, which in one subframe of a frame can add tiles and open the
 * parameter run and the pass. Ending it marks the tiles, empties both runs and, at the frame's
 * last subframe, sets how far reconstruction may go. The two calls have to alternate, since a
 * second start without an end fails.
 */
#include "wma/channel_ext/tiling.h"

#include "wma/channel_ext/channel_ext.h"

namespace vemo::wma::channel_ext {
namespace {

using enum TileStatus;

// The options' code runs through the base counts 2, 4 ... M for each limit M = 4, 8 ... in turn.
struct TileCounts {
  int base;
  int limit;
};

TileCounts tile_counts(uint32_t adv_opts) {
  TileCounts counts = {2, 2};
  // Codes 0 to 5 give base and limit 2/2, 2/4, 4/4, 2/8, 4/8 and 8/8; the highest, 15, gives 2/64.
  for (uint32_t code = adv_opts >> 3 & 15; code > 0; --code) {
    counts = counts.base < counts.limit ? TileCounts{2 * counts.base, counts.limit}
                                        : TileCounts{2, 2 * counts.limit};
  }
  return counts;
}

// Adds the tiles of one frame to the ring.
class FrameCutter {
 public:
  FrameCutter(pro::zwmadp_plus_state& plus, bool is_next_frame)
      : audio_(plus.audio),
        ring_(plus.chex->ring),
        tiling_(plus.chex->tiling),
        is_next_frame_(is_next_frame),
        base_size_(audio_.stream.frame_size / tiling_.split_count) {}

  Status cut(int& count) {
    switch (tiling_.mode) {
      case TilingMode::fixed: zwmadp_chex_tile_fixed(); break;
      case TilingMode::by_subframes: zwmadp_chex_tile_by_sfrm(); break;
      case TilingMode::by_split_flags: zwmadp_chex_tile_by_split(); break;
    }
    count = count_;
    return is_too_fine_ ? report_corruption() : Status::ok;
  }

 private:
  void zwmadp_chex_tile_fixed() {
    for (int i = 0; i < tiling_.split_count; ++i) zwmadp_chex_add_tile(base_size_);
  }

  // Where the channels are cut differently, a stretch counts once.
  void zwmadp_chex_tile_by_sfrm() {
    // The minimum of 1 lets the halving loop below end, since a size of 0 would never fall below a
    // smallest size of 0.
    const int smallest = std::max(audio_.stream.frame_size / tiling_.split_limit, 1);
    const TileConfig config = zwmadp_conv_sfrm_config_to_tile_config(audio_);
    for (const TileConfig::Entry& subframe : config.subframes()) {
      // The largest size that fits goes first. With a base of 1024 and a smallest size of 256,
      // subframes of 512, 1024 and 512 give just those tiles, while one of 2048 gives two of 1024.
      // A stretch too short for the smallest size is left for a later subframe to cover.
      for (int size = base_size_; size >= smallest; size /= 2) {
        while (offset_ + size <= subframe.start + subframe.size) zwmadp_chex_add_tile(size);
      }
    }
  }

  void zwmadp_chex_tile_by_split() {
    const auto flags = std::span(tiling_.split_flags).subspan(is_next_frame_ ? tiling_.split_count : 0);
    for (const bool is_split : flags.first(tiling_.split_count)) {
      for (int half = 0; half <= is_split; ++half) zwmadp_chex_add_tile(base_size_ >> is_split);
    }
  }

  void zwmadp_chex_add_tile(int size) {
    zwmadp_chex_tile& tile = ring_.tiles[ring_.add_cursor];
    tile.start = offset_ + (is_next_frame_ ? audio_.stream.frame_size : 0);
    tile.offset = offset_;
    // The number has to be set before the search below, which finds the previous tile by it.
    tile.seq = ring_.next_seq++;
    tile.index_in_frame = count_++;
    tile.channel_mask = low_mask(audio_.decoded_layout.count);
    tile.size = tile.output_end = size;
    tile.prev_size = base_size_;
    tile.set(add);
    if (zwmadp_chex_tile* previous = zwmadp_chex_prv_tile(ring_, tile)) {
      tile.prev_size = previous->size;
      previous->next_size = size;
      previous->set(next_known);
    }
    ring_.add_cursor = zwmadp_chex_off_set_buf(ring_, ring_.add_cursor, 1);
    offset_ += size;
    is_too_fine_ |= size >> audio_.stream.rate_shift < min_transform_size;
  }

  const zwmad_audio_obj& audio_;
  zwmadp_recon_proc& ring_;
  const Tiling& tiling_;
  const bool is_next_frame_;
  const int base_size_;
  int offset_ = 0;
  int count_ = 0;
  bool is_too_fine_ = false;
};

Status add_tiles(pro::zwmadp_plus_state& plus) {
  zwmadp_recon_proc& ring = plus.chex->ring;
  ring.params.count = ring.tiles_ahead;
  // Tiles ahead were cut during the frame before and now become this frame's own, so it is cut
  // here only when there are none.
  if (ring.tiles_ahead == 0) WMA_TRY(FrameCutter(plus, false).cut(ring.params.count));
  return plus.tables.switches.frame_aligned_tiling ? FrameCutter(plus, true).cut(ring.tiles_ahead)
                                                   : Status::ok;
}

// Whatever its subframes, a frame finishes the samples of its first half.
void begin_pass(zwmadp_recon_proc& ring, int frame_size) {
  zwmadp_chex_tile* tile = &ring.tiles[ring.fex.cursor];
  // A tile counts if half its size past its end still lies in the frame's first half. With frames
  // of 2048, a tile of 512 at 256 passes, as 512 + 1536 = 2048, and one at 512 does not.
  for (; tile && 2 * tile->start + 3 * tile->size <= frame_size; tile = zwmadp_chex_next_tile(ring, *tile)) {
    zwmadp_rfx_set_recon_tile_info(ring, *tile);
  }
  if (ring.fex.count > 0) tile_at(ring, ring.fex.cursor, ring.fex.count - 1).is_last_fex = true;
}

void mark_end_of_stream(zwmadp_recon_proc& ring) {
  ring.last_tile_seen = true;
  zwmadp_chex_tile& last = tile_at(ring, ring.params.cursor, ring.params.count - 1);
  last.set(last_tile);
  // With aligned tiling, the tiles of a next frame may already have given this one a successor,
  // which the 0 overrides.
  last.next_size = 0;
  // No later pass will reach the tiles that this one leaves out.
  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.params)) {
    if (tile.fex_info < 0) tile.set(no_fx);
  }
}

void move_on(const zwmadp_recon_proc& ring, TileRun& run) {
  run = {zwmadp_chex_off_set_buf(ring, run.cursor, run.count), 0};
}

}  // namespace

TileConfig zwmadp_conv_sfrm_config_to_tile_config(const zwmad_audio_obj& audio) {
  const int channels = audio.stream.channels;
  std::array<int, max_channels> positions{};
  std::array<int, max_channels> indexes{};
  const auto next_size = [&](int c) { return audio.ch_info[c].sfrm_cfg.sizes[indexes[c]]; };
  TileConfig config;
  for (;;) {
    // The channel that is furthest behind leads. If channel 0 has one subframe of 2048 and channel
    // 1 two of 1024, the entries are 0 to 2048 for channel 0, then 0 to 1024 and 1024 to 2048 for
    // channel 1.
    const int lagging =
        static_cast<int>(std::min_element(&positions[0], &positions[channels]) - &positions[0]);
    // Only an exact match ends the loop, so each channel's sizes must add up to the frame.
    if (positions[lagging] == audio.stream.frame_size) return config;
    TileConfig::Entry& entry = config.entries[config.count++];
    entry = {positions[lagging], next_size(lagging), 0};
    for (int c = 0; c < channels; ++c) {
      // The position is tested first: a channel that has finished fails there, and no size is read
      // behind its last.
      if (positions[c] != entry.start || next_size(c) != entry.size) continue;
      entry.channel_mask |= 1U << c;
      positions[c] += entry.size;
      ++indexes[c];
    }
  }
}

int zwmadp_recon_proc_get_max_tiles(uint32_t adv_opts) { return tile_counts(adv_opts).limit; }
int base_tile_count(uint32_t adv_opts) { return tile_counts(adv_opts).base; }

Status zwmadp_chex_init_sfrm_tiling_info(pro::zwmadp_plus_state& plus) {
  const zwmad_audio_obj& audio = plus.audio;
  zwmadp_recon_proc& ring = plus.chex->ring;
  if (std::exchange(ring.tiling_started, true)) return report_corruption();
  const bool is_aligned = plus.tables.switches.frame_aligned_tiling;
  const bool has_tiles =
      is_aligned ? audio.subframe.number == 0 && audio.frame_count > 1 : audio.subframe.last;
  if (!has_tiles) return Status::ok;

  WMA_TRY(add_tiles(plus));
  begin_pass(ring, audio.stream.frame_size);
  if (audio.frame.is_last) mark_end_of_stream(ring);
  return Status::ok;
}

void zwmadp_chex_end_sfrm_tiling_inf(pro::zwmadp_plus_state& plus) {
  zwmadp_recon_proc& ring = plus.chex->ring;
  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.params)) {
    if (!tile.has(code)) tile.set(no_cx);
  }
  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.fex)) {
    if (!tile.has(code_fx)) tile.set(no_fx);
  }
  move_on(ring, ring.params);
  move_on(ring, ring.fex);
  ring.tiling_started = false;
  if (!plus.audio.subframe.last) return;
  // Both runs have moved on, so each cursor stands behind its tiles. At the stream's end all tiles
  // are let through; before that, only those up to the end of the pass.
  ring.recon_end = ring.last_tile_seen ? ring.params.cursor : ring.fex.cursor;
  if (plus.tables.switches.frame_aligned_tiling && ring.tiles_ahead > 0) plus.fresh_start = false;
}

void zwmadp_chex_set_no_code_cx(pro::zwmadp_plus_state& plus) {
  zwmadp_recon_proc& ring = plus.chex->ring;
  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.params)) {
    tile.clear(code);
    tile.set(no_cx);
    // After the walk the next span starts behind the last tile of the run; an empty run leaves it
    // unchanged.
    ring.span_start = tile.seq + 1;
    ring.span_pending = 0;
  }
}

void zwmadp_chex_set_no_code_rfx(pro::zwmadp_plus_state& plus) {
  zwmadp_recon_proc& ring = plus.chex->ring;
  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.fex)) {
    // Ending the subframe adds `no_fx` only where `code_fx` is missing and clears nothing, so
    // marks already made are taken off here.
    tile.clear(code_fx);
    tile.clear(code_bs);
    tile.set(no_fx);
  }
}

}  // namespace vemo::wma::channel_ext
