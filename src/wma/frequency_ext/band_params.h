// What is sent band by band.
#pragma once

#include "wma/frequency_ext/motion_vectors.h"

namespace vemo::wma::frequency_ext {

// For the bands of one channel, or of one half of it, in order.
class BandReader {
 public:
  // `range_mode_sent` is for the syntax of version 1, and lasts for a tile.
  BandReader(Tile& tile, int half, bool& range_mode_sent);

  // `scale_index` is what the gain of the noise between peaks is relative to.
  Status read(const Band& band, int scale_index, BandParams& params);
  // For a band without parameters.
  void pass_over(const Band& band);

 private:
  // Which details a band has.
  struct Fields {
    bool exponent;
    bool sign;
    bool vector;
    bool reverse;
  };

  bool zwmadp_freqex_copy_ref_band(const Band& band, BandParams& params);
  BandMode read_mode();
  Fields fields_of(BandMode mode) const;
  Status read_details(const Band& band, BandParams& params);
  fast_float zwmadp_freqex_dec_band_gain(int scale_index);

  Tile& tile_;
  const Preset* preset_;
  std::span<std::optional<BandParams>> shared_;  // what earlier channels have read
  bool& range_mode_sent_;
  VectorReader vectors_;
};

// In version 1 each band has its scale ahead of its parameters.
struct V1Scale {
  int index = 0;
  fast_float gain{};
};
V1Scale read_absolute_scale(Tile& tile);
V1Scale read_relative_scale(Tile& tile, int previous_index);

}  // namespace vemo::wma::frequency_ext
