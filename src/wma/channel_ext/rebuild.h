// Making the spectra of a pair of channels from that of the coded signal.
#pragma once

#include <array>
#include <cstdint>

#include "wma/channel_ext/band_cut.h"
#include "wma/channel_ext/band_gains.h"
#include "wma/channel_ext/reverb.h"
#include "wma/channel_ext/tile_ring.h"

namespace vemo::wma::channel_ext {

struct Rebuilder {
  zwmadp_chex_reverb reverb;

  // Of the current tile: worked out for its first channel, and used for both.
  BandCut cut;
  int reverb_delay = 0;
  std::array<BandGains, max_bands> gains{};
  std::array<int64_t, max_bands> energies{};  // of the coded signal
};

// Turns the coded signal's spectrum into the channel's, in place. Channel 0 comes first. `work` has room for
// a spectrum.
Status zwmadp_chex_recon_ch(pro::zwmadp_plus_state& plus, zwmadp_chex_tile& tile, int channel,
                            int32_t* spectrum, int32_t* work);

}  // namespace vemo::wma::channel_ext
