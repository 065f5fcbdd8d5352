// Makes a signal that sounds like a channel but is not correlated with it. Each bin of the channel's earlier
// spectra runs through all-pass sections, whose delays are counted in tiles.
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "wma/channel_ext/band_cut.h"

namespace vemo::wma::channel_ext {

class zwmadp_chex_reverb {
 public:
  static constexpr int channels = 2;

  // The history has the resolution of the largest tile, whose bands are given.
  [[nodiscard]] bool allocate(const BandCut& bands, int largest_tile, int sample_rate);

  void zwmadp_chex_clr_reverb_his();

  // For each tile of a channel, in this order. `delay` is a choice of four.
  void read(int channel, int delay, int32_t* output, int tile_size);
  void write(int channel, const int32_t* spectrum, int tile_size);

 private:
  // A range of bins with one number of sections: 3 below 5 kHz, 2 below 10 kHz, 1 above.
  struct Stage {
    int sections;
    int begin = 0;
    int width = 0;
    int32_t* history = nullptr;  // for each channel, a ring of spectra
    std::array<int, channels> positions{};

    int slots() const { return (sections + 2) * (sections + 1) / 2; }
  };

  static int32_t* zwmadp_chex_hist_slot(const Stage& stage, int channel, int delta);
  static void filter(const Stage& stage, int channel);

  int length_ = 0;
  std::array<Stage, 3> stages_ = {{{3}, {2}, {1}}};
  AlignedBuffer<int32_t> history_;
  AlignedBuffer<int32_t> fine_;  // one spectrum at the history's resolution
};

}  // namespace vemo::wma::channel_ext
