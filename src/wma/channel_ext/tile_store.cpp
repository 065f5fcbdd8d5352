/*
 * Hands out finished samples on demand, reconstructing tiles as they are needed. The end of each
 * subframe closes its tiling and has the core's channels reconstructed; at the frame's last
 * subframe the trimming is worked out and the ready samples are counted. A read drains the
 * processor's output and reconstructs the next waiting tile whenever that runs dry. Tiles still
 * waiting when a frame begins are finished before the positions move on by a frame.
 */
#include "wma/channel_ext/tile_store.h"

#include <algorithm>

#include "wma/channel_ext/channel_ext.h"
#include "wma/channel_ext/tile_processor.h"
#include "wma/overlap_ring.h"

namespace vemo::wma::channel_ext {
namespace {

// What is handed out when a tile has been reconstructed. Only the ends of a stream are trimmed, so it is one
// stretch, which is counted from the start of the tile.
struct Yield {
  int begin;
  int count;
};

Yield yield_of(zwmadp_recon_proc& ring, const zwmadp_chex_tile& tile) {
  const zwmadp_chex_tile* previous = zwmadp_chex_prv_tile(ring, tile);
  const HalfTile before = previous ? zwmadp_chex_get_2nd_half_pts(*previous) : HalfTile{};
  const HalfTile own = tile.has(TileStatus::last_tile) ? HalfTile{tile.output_start, tile.output_end}
                                                       : zwmadp_chex_get_1st_half_pts(tile);
  // The previous tile starts `prev_size` before this one. With sizes of 1024 and 512 and no
  // trimming, its second half begins at 512 - 1024 = -512, and the count is 512 + 256 = 768.
  return {before.count() > 0 ? before.begin - tile.prev_size : own.begin, before.count() + own.count()};
}

// Tiles are reconstructed as their samples are asked for. Positions count from the start of the current
// frame, at the stream's rate.
class TileStore final : public SampleStore {
 public:
  TileStore(pro::zwmadp_plus_state& plus, int largest_tile)
      : plus_(plus),
        audio_(plus.audio),
        ring_(plus.chex->ring),
        core_(audio_),
        processor_(plus, core_, largest_tile) {}

  bool allocate() { return core_.allocate() && processor_.allocate(); }

  void reset() override { zwmadp_chex_reset(); }

  Status begin_frame() override {
    const int frame_size = audio_.stream.frame_size;
    WMA_TRY(zwmadp_recon_proc_unprocessed_tiles());
    core_.begin_frame();
    zwmadp_chex_shift_pts(ring_, frame_size);
    // The lower bound keeps the value from falling by a frame each time until it overflows in a
    // long stream.
    first_output_ = std::max(first_output_ - frame_size, -2 * frame_size);
    return Status::ok;
  }

  Status place_subframe() override {
    core_.zwmadp_init_sub_frm_tiling_info();
    return Status::ok;
  }

  Status end_subframe() override {
    // The tile header starts the tiling, unless the layers' bits are passed over.
    if (!ring_.tiling_started) WMA_TRY(zwmadp_chex_init_sfrm_tiling_info(plus_));
    zwmadp_chex_end_sfrm_tiling_inf(plus_);
    for (const int c : audio_.subframe.channels()) {
      if (!plus_.core.spectra[c].is_derived) WMA_TRY(core_.zwmadp_chex_subfrm_recon(c));
    }
    if (audio_.fresh) first_output_ = start_of_output();
    // This comes after the loop above because the end of a stream is found from how far the
    // channels have been decoded.
    if (audio_.subframe.last) zwmadp_chex_end_dec_data();
    return Status::ok;
  }

  int ready() const override { return ready_; }

  Status read(int count, Interleaver& output) override { return zwmadp_chex_get_pcm(count, output); }

 private:
  void zwmadp_chex_reset() {
    release_all_tiles(ring_);
    core_.clear();
    processor_.clear_history();
    ready_ = available_ = 0;
    zwmadp_chex_state& chex = *plus_.chex;
    chex.fex_channels = {};
    chex.params.latest = {};
    chex.rebuilder.reverb.zwmadp_chex_clr_reverb_his();
    plus_.core.spectra[1].is_derived = plus_.folds_channels();
  }

  // Tiles without samples to hand out have not been asked for. What follows a stream's end starts afresh.
  Status zwmadp_recon_proc_unprocessed_tiles() {
    if (ring_.last_tile_seen) zwmadp_chex_reset();
    while (waiting_tiles(ring_).count > 0) WMA_TRY(process_next_tile());
    return Status::ok;
  }

  int start_of_output() const {
    const StreamParams& stream = audio_.stream;
    const bool is_aligned = plus_.tables.switches.frame_aligned_tiling;
    // With frames of 2048, aligned tiling starts the output at 4096 - 1024 = 3072. Otherwise the
    // skip, which is counted at the output rate, is first brought to the stream's rate.
    return (is_aligned ? 2 * stream.frame_size : start_skip(audio_) << stream.rate_shift) -
           stream.frame_size / 2;
  }

  int end_of_output() const {
    // No tile reaches beyond the end of the next frame, so this limit trims nothing before the
    // stream's end.
    if (!ring_.last_tile_seen) return 2 * audio_.stream.frame_size;
    int end = core_.decoded_end(0);
    for (int c = 1; c < audio_.stream.channels; ++c) {
      if (!plus_.core.spectra[c].is_derived) end = std::min(end, core_.decoded_end(c));
    }
    return end - (audio_.frame.skip_end << audio_.stream.rate_shift);
  }

  void zwmadp_chex_adj_tile_start_end() {
    const int end = end_of_output();
    for (zwmadp_chex_tile& tile : ring_.tiles) {
      if (zwmadp_chex_tile_not_in_use(tile)) continue;
      // With the first sample at 300, a tile from 0 to 1024 gives out 300 onwards, and one from
      // -1024 to 0 is clamped to 1024, which leaves it empty.
      tile.output_start = std::clamp(first_output_ - tile.start, 0, tile.size);
      tile.output_end = std::clamp(end - tile.start, tile.output_start, tile.size);
    }
  }

  int zwmadp_chex_get_smpls_rdy() {
    int count = 0;
    for (const zwmadp_chex_tile& tile : tiles_of(ring_, waiting_tiles(ring_)))
      count += yield_of(ring_, tile).count;
    return count >> audio_.stream.rate_shift;
  }

  void zwmadp_chex_end_dec_data() {
    zwmadp_chex_adj_tile_start_end();
    ready_ = zwmadp_chex_get_smpls_rdy();
  }

  Status process_next_tile() {
    zwmadp_chex_tile& tile = ring_.tiles[ring_.recon_cursor];
    WMA_TRY(processor_.zwmadp_chex_process_tile(tile));
    // This has to be worked out before the release below, which can free the previous tile whose
    // second half it counts.
    const Yield yield = yield_of(ring_, tile);
    // The processor's output begins at the previous tile's centre, `prev_size / 2` before this
    // tile. With a `prev_size` of 1024 and a yield from -200, reading starts at 312, or at 156
    // with a `rate_shift` of 1.
    read_position_ = (tile.prev_size / 2 + yield.begin) >> audio_.stream.rate_shift;
    available_ = yield.count >> audio_.stream.rate_shift;
    ring_.recon_cursor = zwmadp_recon_proc_buf_pos(ring_, tile, 1);
    zwmadp_chex_release_done_tiles(ring_, tile, plus_.options.fex_enabled);
    return Status::ok;
  }

  Status zwmadp_chex_get_pcm(int wanted, Interleaver& output) {
    while (wanted > 0) {
      // A tile that is trimmed away yields nothing, so one step may not be enough. Asking for more
      // than the waiting tiles hold ends in an error.
      while (available_ == 0)
        WMA_TRY(waiting_tiles(ring_).count > 0 ? process_next_tile() : report_corruption());
      const int count = std::min(wanted, available_);
      Planes planes{};
      for (int c = 0; c < audio_.decoded_layout.count; ++c) planes[c] = processor_.output(c) + read_position_;
      output.append(planes, count);
      read_position_ += count;
      available_ -= count;
      ready_ -= count;
      wanted -= count;
    }
    return Status::ok;
  }

  pro::zwmadp_plus_state& plus_;
  zwmad_audio_obj& audio_;
  zwmadp_recon_proc& ring_;
  CoreSamples core_;
  TileProcessor processor_;
  int first_output_ = 0;  // the position of the stream's first sample

  // At the output rate.
  int ready_ = 0;
  int available_ = 0;  // of those, in the processor's output
  int read_position_ = 0;
};

}  // namespace

Status create_tile_store(pro::zwmadp_plus_state& plus, int largest_tile) {
  auto store = make_owned<TileStore>(plus, largest_tile);
  // On failure the stream keeps whatever store it had.
  if (!store || !store->allocate()) return Status::no_memory;
  plus.audio.store = std::move(store);
  return Status::ok;
}

int zwmadp_recon_proc_dec_adj(const zwmad_audio_obj& audio, zwmadp_recon_proc& ring) {
  int first_size = 0;
  for (const zwmad_ch_info& channel : audio.channels())
    first_size = std::max<int>(first_size, channel.sfrm_cfg.sizes[0]);
  for (const zwmadp_chex_tile& tile : tiles_of(ring, waiting_tiles(ring))) {
    // For a longest first subframe of 2048, a tile at 0 and a yield from -512, the result is 1024
    // + 512 = 1536, at the stream's rate.
    if (const Yield yield = yield_of(ring, tile); yield.count > 0)
      return first_size / 2 - (tile.start + yield.begin);
  }
  return 0;
}

}  // namespace vemo::wma::channel_ext
