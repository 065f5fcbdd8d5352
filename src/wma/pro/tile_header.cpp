/*
 * Reads the flags that say which extension tools a frame uses, and prepares the tiling of each
 * subframe. The first subframe of a frame carries the tool flags. The part for the tile ring
 * follows at once if base-plus or the frequency extension is coded, and otherwise waits for the
 * last subframe. The results stay in plus.tile, from which the last element of the subframe is
 * then found.
 */
#include "wma/pro/tile_header.h"

#include "wma/base_plus/base_plus.h"
#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/frequency_ext.h"

namespace vemo::wma::pro {
namespace {

using frequency_ext::Domain;

// The tools that work on the tile ring, and how its tiles are cut.
Status read_ring_tools(zwmadp_plus_state& plus) {
  TileHeader& tile = plus.tile;
  BitInput& bits = plus.bits;
  const bool has_chex = bits.flag();
  const bool has_recon_fex = bits.flag();
  if ((has_chex && !plus.options.chex_enabled) || (has_recon_fex && !plus.options.fex_enabled)) {
    return bits.fail(Status::not_allowed);
  }
  // The tile's flags are changed only after the commit, so a read that stops here leaves the
  // earlier ones in force.
  WMA_TRY(bits.commit());
  tile.chex_coded = has_chex;
  tile.recon_fex_coded = has_recon_fex;
  if (has_chex) WMA_TRY(channel_ext::read_global_params(plus));
  if (has_recon_fex) WMA_TRY(frequency_ext::read_global_params(plus, Domain::reconstruction));
  // Both ring tools share one tiling, which is kept in the chex state even when only the
  // reconstruction tool is on.
  if (has_chex || has_recon_fex) channel_ext::read_tiling_mode(plus.chex->tiling, bits);
  tile.more_plus_data = bits.flag();
  return bits.commit();
}

Status zwmadp_chex_dec_global_params(zwmadp_plus_state& plus) {
  if (!plus.has_bits()) return Status::ok;
  // A frame without a coded header keeps the tools of an earlier one, and still has split flags of
  // its own if one of the ring tools is on.
  if (plus.tile.is_coded) WMA_TRY(read_ring_tools(plus));
  if (!plus.tile.chex_coded && !plus.tile.recon_fex_coded) return Status::ok;
  return channel_ext::read_split_flags(plus.chex->tiling, plus.bits);
}

Status read_tools(zwmadp_plus_state& plus) {
  TileHeader& tile = plus.tile;
  BitInput& bits = plus.bits;
  // Outside tiled_v3 the flag is not in the stream, and the short circuit keeps a bit from being
  // read for it.
  const bool has_peaks = plus.options.plus_mode == PlusMode::tiled_v3 && bits.flag();
  const bool has_base_plus = bits.flag();
  const bool has_fex = bits.flag();
  if (has_base_plus && !plus.options.base_plus_enabled) return bits.fail(Status::not_allowed);
  WMA_TRY(bits.commit());
  tile.peaks_coded = has_peaks;
  tile.base_plus_coded = has_base_plus;
  tile.fex_coded = has_fex;
  if (has_base_plus) WMA_TRY(base_plus::read_header(plus.bp->header, bits));
  if (has_fex) WMA_TRY(frequency_ext::read_global_params(plus, Domain::coding));
  // Without a tool that every subframe needs, the rest of the header waits for the frame's last.
  tile.globals_decoded = has_base_plus || has_fex;
  return tile.globals_decoded ? zwmadp_chex_dec_global_params(plus) : Status::ok;
}

Status read_tiled_header(zwmadp_plus_state& plus) {
  TileHeader& tile = plus.tile;
  if (plus.audio.subframe.number == 0) {
    plus.fresh_start_seen = tile.globals_decoded = false;
    tile.is_coded = plus.has_bits() && plus.bits.flag();
    if (tile.is_coded) {
      WMA_TRY(read_tools(plus));
      // fresh_start is cleared by the first header that is read in full; fresh_start_seen tells
      // the rest of that frame about it.
      plus.fresh_start_seen = std::exchange(plus.fresh_start, false);
    }
  }
  // In a frame of one subframe this runs in the same call as the block above, unless the ring part
  // has been read there.
  return plus.audio.subframe.last && !tile.globals_decoded ? zwmadp_chex_dec_global_params(plus) : Status::ok;
}

PlusElement find_last_element(const TileHeader& tile, bool is_last_tile) {
  using enum PlusElement;
  // The tests run from the last element to the first. With chex and peaks coded the answer is
  // channel_ext in the last subframe, but peaks in those before it.
  if (tile.more_plus_data) return none;
  if (is_last_tile && tile.recon_fex_coded) return recon_fex;
  if (tile.fex_coded) return frequency_ext;
  if (is_last_tile && tile.chex_coded) return channel_ext;
  if (tile.peaks_coded) return peaks;
  return tile.base_plus_coded ? base_plus : none;
}

}  // namespace

Status zwmadp_plus_dec_tile_hdr(zwmadp_plus_state& plus) {
  if (plus.tables.switches.plus_skip) return Status::ok;
  if (plus.options.plus_v2) WMA_TRY(read_tiled_header(plus));
  plus.tile.last_element = find_last_element(plus.tile, plus.audio.subframe.last);
  if (plus.options.recon_proc_used) WMA_TRY(channel_ext::zwmadp_chex_init_sfrm_tiling_info(plus));
  // Until a coded header has cleared fresh_start, there are no parameters to start a chex tile
  // with.
  return plus.options.chex_enabled && !plus.fresh_start ? channel_ext::zwmadp_chex_tile_init(plus)
                                                        : Status::ok;
}

void zwmadp_plus_peek_base_plus_bit(zwmadp_plus_state& plus) {
  const bool has_flag = plus.tile.base_plus_coded && plus.has_bits();
  plus.tile.base_plus_peeked = has_flag && plus.bits.peek(1);
  // A flag of 0 is used up here, since no tile follows that would read it.
  if (has_flag && !plus.tile.base_plus_peeked) plus.bits.skip(1);
}

}  // namespace vemo::wma::pro
