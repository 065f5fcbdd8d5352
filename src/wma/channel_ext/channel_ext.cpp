/*
 * Sets up the tiling, the tile ring and, when enabled, the state of channel extension from the
 * stream's options. The tiling comes first because the sizes of the ring and the parameter pool
 * follow from its counts. The tile store is created last, once the buffers before it have been
 * allocated; the first failure ends the set-up and is returned.
 */
#include "wma/channel_ext/channel_ext.h"

#include "wma/channel_ext/tile_store.h"

namespace vemo::wma::channel_ext {
namespace {

// A coefficient can be as large as the sum of its tile's samples.
int spectrum_frac_bits(const StreamParams& stream, int largest_tile) {
  // With 16-bit samples and a tile of 2048, 31 - 16 - 11 leaves 4 fraction bits.
  return std::min(coef_frac_bits, 31 - stream.bits_per_sample - zwmad_log2(largest_tile));
}

int param_pool_size(const pro::zwmadp_plus_state& plus) {
  const int code = static_cast<int>(plus.audio.stream.adv_opts >> 10 & 3);
  // Code 2 means 4 blocks a frame, so two frames and the spare make 9. Code 3 means 8, or 16 when
  // the frame has more than 8 tiles before splitting.
  const int per_frame = code == 3 && plus.chex->tiling.split_count > 8 ? 16 : 1 << code;
  return (plus.tables.switches.frame_aligned_tiling ? 3 : 2) * per_frame + 1;
}

Status set_up_extension(pro::zwmadp_plus_state& plus, int largest_tile) {
  zwmadp_chex_state& chex = *plus.chex;
  chex.speaker_groups = zwmadp_chex_ch_grp_masks(plus.audio.decoded_layout);
  // The buffers are sized by the cut with the most bands on the largest tile.
  const BandCut finest =
      zwmadp_chex_init_tile_config(plus.options.plus_mode, {finest_config(plus)}, largest_tile);
  const bool has_room = chex.params.pool.allocate(param_pool_size(plus)) &&
                        chex.rebuilder.reverb.allocate(finest, largest_tile, plus.audio.stream.sample_rate);
  return has_room ? Status::ok : Status::no_memory;
}

}  // namespace

Status set_up(pro::zwmadp_plus_state& plus) {
  const StreamParams& stream = plus.audio.stream;
  zwmadp_chex_state& chex = *plus.chex;
  Tiling& tiling = chex.tiling;
  tiling.split_count = base_tile_count(stream.adv_opts);
  tiling.split_limit = zwmadp_recon_proc_get_max_tiles(stream.adv_opts);
  // Only a starting value: read_tiling_mode can replace it.
  tiling.mode = plus.options.fex_enabled ? TilingMode::by_subframes : TilingMode::fixed;
  const int largest_tile = stream.frame_size / tiling.split_count;
  // The tile is measured at the output rate, where a reduced rate makes it shorter. This comes
  // before the first allocation.
  if (largest_tile >> stream.rate_shift < min_transform_size) return Status::unsupported;

  // The tiles of this frame, of the previous one and perhaps of the next; the latest reconstructed; a gap.
  const int frames = plus.tables.switches.frame_aligned_tiling ? 3 : 2;
  if (!chex.ring.tiles.allocate(frames * tiling.split_limit + 2)) return Status::no_memory;
  chex.ring.most_fex_tiles = 3 * tiling.split_limit / 2;
  chex.ring.spectrum_frac_bits = spectrum_frac_bits(stream, largest_tile);
  if (plus.options.chex_enabled) WMA_TRY(set_up_extension(plus, largest_tile));
  return create_tile_store(plus, largest_tile);
}

}  // namespace vemo::wma::channel_ext
