// What the Pro decoder asks of channel extension and of the tile ring.
//
// A stream with channel extension codes one signal for a pair of speakers. Its samples are transformed again
// in tiles, each band is shared out between the two by coded parameters, and a reverberated copy is added
// with opposite signs to make them as unlike as they were.
#pragma once

#include "wma/channel_ext/global_params.h"
#include "wma/channel_ext/rebuild.h"
#include "wma/channel_ext/speaker_groups.h"
#include "wma/channel_ext/tile_params.h"
#include "wma/channel_ext/tile_ring.h"
#include "wma/channel_ext/tiling.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

struct zwmadp_chex_state {
  // With recon_proc_used.
  Tiling tiling;
  zwmadp_recon_proc ring;
  FexChannels fex_channels;

  // With chex_enabled.
  SpeakerGroups speaker_groups;
  GlobalParams globals;
  ParamDecoder params;
  Rebuilder rebuilder;
};

// With recon_proc_used. Installs the ring as the sample store.
Status set_up(pro::zwmadp_plus_state& plus);

}  // namespace vemo::wma::channel_ext
