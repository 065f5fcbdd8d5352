// The sample store of a stream whose output goes through the tile ring.
#pragma once

#include "wma/channel_ext/tile_ring.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

Status create_tile_store(pro::zwmadp_plus_state& plus, int largest_tile);

// How far the next sample to be handed out lies behind the centre of the frame's longest first subframe, for
// time stamps. 0 if no waiting tile has samples to hand out.
int zwmadp_recon_proc_dec_adj(const zwmad_audio_obj& audio, zwmadp_recon_proc& ring);

}  // namespace vemo::wma::channel_ext
