// What frequency extension keeps between its calls.
#pragma once

#include <array>
#include <optional>

#include "common/memory.h"
#include "wma/audio.h"
#include "wma/frequency_ext/bands.h"
#include "wma/frequency_ext/bins.h"
#include "wma/frequency_ext/global_params.h"

namespace vemo::wma::frequency_ext {

// Where a band may copy from, and what it may overwrite.
enum class Kind : uint8_t {
  below_extension,
  below_band,
  anywhere,   // the extension may then start at bin 0
  replacing,  // ... and writes over the core's coefficients too
};

// How many of the core's holes get bands of their own. The regular bands start at the next.
enum class HoleSplit : uint8_t { none, some, all };

struct ChannelSettings {
  ModeFlags flags;
  bool start_at_coded_end = false;
  BandShape shape;
};

// What a tile's header comes to, in whichever syntax.
struct Settings {
  bool is_v1_syntax = false;
  bool shared_params = false;  // a band's parameters, but for its scales, are sent for one channel
  bool split_halves = false;   // the spectrum is two of half the length, interleaved
  bool recon_follows = false;  // only the core's range is filled, and the rest is left to the ring

  Kind kind = Kind::below_extension;
  int start_bin = 0;
  int cutoff_bin = 0;
  int extension_count = 0;  // 0 if a source cannot repeat
  int peak_threshold_index = 0;
  bool noise_hash = false;

  bool stop_flag = false;
  bool hole_widths_set = false;
  int min_hole_width = 0;
  int max_hole_band = 0;
  HoleSplit hole_split = HoleSplit::none;

  MvBins mv_bins;
  int mv_range_mode = 0;
  bool predicts_copy_vectors = false;
  bool predicts_noise_vectors = false;

  std::array<ChannelSettings, max_channels> channels;  // by their place among the tile's

  bool copies_from_anywhere() const { return kind >= Kind::anywhere; }
};

// What the syntax of version 1 sends once in a frame.
struct V1Frame {
  bool first_params = true;
  bool peaks_sent = false;
  bool stop_flag_sent = false;
  bool smoothing_sent = false;
  int smoothing_mode = 0;
  int cutoff_freq = 0;
  ScaleBins scale_bins;
};

// The scales of a channel's bands in the current tile.
struct ChannelScales {
  std::span<int32_t> indexes;
  std::span<fast_float> gains;
};

// The ring is used with two channels at most.
inline constexpr int max_ring_channels = 2;
inline constexpr int max_pass_tiles = 96;

// What has been read for one tile of the ring.
struct TileInfo {
  struct Channel {
    ScaleSet scales;
    ScaleSet recon_scales;
    int base_level = 0;
    int params_tile_size = 0;  // of the tile with which the band parameters came
    Buffer<BandParams> params;
    Buffer<int32_t> values;  // room for both sets
  };

  bool no_fx = false;
  bool code_bs = false;
  int size = 0;
  int end_bin = 0;
  std::span<int32_t> band_sizes;
  std::span<int32_t> recon_band_sizes;
  Buffer<int32_t> sizes;  // room for both
  std::array<Channel, max_ring_channels> channels;
};

// The tiles of the ring whose parameters come in one subframe.
struct Pass {
  Buffer<TileInfo> room;
  std::span<TileInfo> tiles;
  uint32_t channels = 0;            // bit c for channel c
  Buffer<int32_t> noise_positions;  // for each band of each channel; they run on from pass to pass
  AlignedBuffer<int32_t> spectrum;

  // For each subframe of the frame: it has its own extension, up to the top.
  std::array<bool, max_ring_channels * max_subframes> is_extended{};
};

// Work space. Those of bands have room for the most bands, those of bins for a frame.
struct Scratch {
  Buffer<Band> bands;
  Buffer<int32_t> scale_sizes;
  Buffer<int32_t> hole_starts;
  Buffer<fast_float> recon_gains;
  Buffer<std::optional<BandParams>> shared_params;  // for either half
  Buffer<int32_t> scale_indexes;                    // these two for each channel
  Buffer<fast_float> scale_gains;

  Buffer<int32_t> entries;  // of the run-level coder: the bands of a whole pass
  Buffer<uint32_t> sign_words;

  Buffer<int32_t> source_bins;
  Buffer<uint8_t> fill_bins;
  Buffer<uint8_t> peak_bins;
};

struct State {
  int max_bands = 0;
  Buffer<int32_t> band_size_store;  // for the explicit sizes of both domains, and of version 1's layouts

  Domain domain = Domain::coding;
  std::array<zwmadp_fex_gparams, 2> params;  // these two by domain
  std::array<Settings, 2> settings;
  bool global_params_pending = false;  // in this frame

  int mv_bins = 0;  // these two before a frame of version 1 multiplies them
  int scale_bins = 0;
  V1Frame v1;

  Pass pass;
  Scratch scratch;

  // One of a buffer's stretches of max_bands.
  template <typename T>
  std::span<T> slot(Buffer<T>& buffer, int index) const {
    return buffer.span().subspan(index * max_bands, max_bands);
  }
};

}  // namespace vemo::wma::frequency_ext
