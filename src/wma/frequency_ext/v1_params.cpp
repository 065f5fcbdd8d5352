// The header of a tile in version 1.
#include "wma/frequency_ext/tile_params.h"
#include "wma/pro/tile_header.h"

namespace vemo::wma::frequency_ext {
namespace {

constexpr int lowest_cutoff = 4000;  // Hz
constexpr int too_many_bins = 1 << 20;

// A start is coded as one of this many places in the core's range.
constexpr int start_resolution = 128;

// Doubles for each 1.
Status read_multiplied(int& bins, BitInput& bits) {
  // The bits 110 take 4 to 16. The limit is tested after each doubling, so a long run of ones ends
  // as corrupt well before an int overflows.
  while (bits.flag()) {
    if ((bins *= 2) >= too_many_bins) return bits.corrupt();
  }
  return Status::ok;
}

// Reads what is sent once, while first_params is set. The flag is cleared last, so it stays set if
// a multiplier is corrupt.
Status read_frame_params(Tile& tile) {
  V1Frame& frame = tile.fex.v1;
  BitInput& bits = tile.bits;
  const int nyquist = tile.params.nyquist;
  // With a nyquist of 20000, 16 steps of 1000 Hz lie above the lowest cutoff, which gives 4 + 1 =
  // 5 bits and 32 places. At low sample rates that range may be too small to have a logarithm, so
  // the width is 0.
  const int width = tile.stream.sample_rate < 12000 ? 0 : zwmad_log2((nyquist - lowest_cutoff) / 1000) + 1;
  frame.cutoff_freq = zwmadp_freq_ex_inv_quant_cter(bits.number(width), 1 << width, lowest_cutoff, nyquist);
  tile.settings.shared_params = tile.channel_count() > 1 && bits.flag();
  int scale_bins = tile.fex.scale_bins;
  int mv_bins = tile.fex.mv_bins;
  WMA_TRY(read_multiplied(scale_bins, bits));
  WMA_TRY(read_multiplied(mv_bins, bits));
  frame.scale_bins = zwmadp_freq_ex_set_sc_bins(scale_bins);
  tile.settings.mv_bins = zwmadp_freq_ex_set_mv_bins(mv_bins);
  frame.first_params = false;
  return Status::ok;
}

void read_modes(Tile& tile, std::span<ChannelSettings> coded) {
  Settings& settings = tile.settings;
  BitInput& bits = tile.bits;
  bool has_peaks = false;
  for (ChannelSettings& channel : coded) {
    // This syntax has no bit for `reverse`, so a value from an earlier header must not survive.
    channel.flags = {};
    channel.flags.exponent = bits.flag();
    has_peaks |= channel.flags.peaks = bits.flag();
    channel.flags.sign = bits.flag();
  }
  // The exchange runs only if some channel has peaks. Tiles without them thus leave these two
  // fields to the first tile that has some; later ones reuse the values.
  if (has_peaks && !std::exchange(tile.fex.v1.peaks_sent, true)) {
    settings.noise_hash = bits.flag();
    settings.peak_threshold_index = bits.number(2);
  }
  settings.kind = static_cast<Kind>(bits.number(2));
  settings.predicts_copy_vectors = bits.flag();
  settings.predicts_noise_vectors = bits.flag();
}

// The first seven eighths have short codes.
int read_start_place(BitInput& bits) {
  constexpr int eighth = start_resolution / 8;
  if (const int code = bits.number(3); code < 7) return code * eighth;
  // Codes 0 to 6 stand for the places 0, 16, ... 96, so the long codes number the other 121 and
  // step over those seven. 14 gives 15, 15 gives 17, 90 gives 97 and 120 gives 127.
  const int other = pro::zwmadp_freqex_get1_of_nvals(start_resolution - 7, bits);
  return other + std::min(other / (eighth - 1) + 1, 7);
}

Status read_start(Tile& tile, std::span<ChannelSettings> coded) {
  V1Frame& frame = tile.fex.v1;
  Settings& settings = tile.settings;
  BitInput& bits = tile.bits;
  bool has_start_bin = false;
  for (ChannelSettings& channel : coded) {
    channel.start_at_coded_end = bits.flag();
    if (!channel.start_at_coded_end) {
      has_start_bin = true;
    } else if (!settings.copies_from_anywhere() && !std::exchange(frame.stop_flag_sent, true)) {
      // Sent at most once until stop_flag_sent is reset. The kind must be read before this, which
      // is why read_modes comes first.
      settings.stop_flag = bits.flag();
    }
  }
  if (has_start_bin) {
    const int end = tile.plus.core.coded_end;
    const int place = read_start_place(bits);
    if (place >= end) return bits.fail(Status::corrupt);
    // Up to 128 coefficients a place is itself the bin. Beyond that it is scaled and rounded up:
    // place 100 of 300 coefficients gives 30127 / 128 = 235.
    const int scaled = (end * place + start_resolution - 1) / start_resolution;
    settings.start_bin = end > start_resolution ? std::min(scaled, end - 1) : place;
  }
  settings.hole_widths_set =
      has_start_bin || (frame.stop_flag_sent && settings.stop_flag) || settings.kind == Kind::anywhere;
  if (settings.hole_widths_set && !std::exchange(frame.smoothing_sent, true))
    frame.smoothing_mode = bits.number(2);
  settings.min_hole_width = hole_width(tile, tile.coded_size(), frame.smoothing_mode);
  return Status::ok;
}

// One layout after the other, each followed by the channels that take it.
Status read_layouts(Tile& tile, std::span<ChannelSettings> coded) {
  BitInput& bits = tile.bits;
  uint32_t waiting = low_mask(static_cast<int>(coded.size()));
  // Each layout gets its own slot, behind the first params.size() ones, so none overwrites the
  // sizes of another.
  for (int slot = static_cast<int>(tile.fex.params.size()); waiting != 0; ++slot) {
    BandShape shape = {.band_sizes = tile.fex.slot(tile.fex.band_size_store, slot)};
    WMA_TRY(zwmadp_freqex_dec_band_layout(tile.params.count_width, shape, bits, true));
    // The last waiting channel needs no bits. With three channels, a 0 here and then 1, 0, 1 give
    // this layout to the first and third, and the next layout goes to the second unasked.
    const bool is_for_all = std::has_single_bit(waiting) || bits.flag();
    const uint32_t before = waiting;
    for (size_t k = 0; k < coded.size(); ++k) {
      if (!(waiting >> k & 1) || !(is_for_all || bits.flag())) continue;
      coded[k].shape = shape;
      waiting ^= 1U << k;
    }
    // Every round must serve a channel; this also bounds the number of rounds and slots by the
    // number of coded channels.
    if (waiting == before) return bits.corrupt();
  }
  return Status::ok;
}

}  // namespace

// The order matters: the frame's part decides whether one channel is coded for all, and
// split_halves must be known before read_start measures holes in coded_size().
Status zwmadp_freqex_dec_v1_params(Tile& tile) {
  Settings& settings = tile.settings;
  if (tile.fex.v1.first_params) WMA_TRY(read_frame_params(tile));
  const std::span<ChannelSettings> all = tile.channel_settings();
  const std::span<ChannelSettings> coded = settings.shared_params ? all.first(1) : all;
  settings.is_v1_syntax = true;
  settings.recon_follows = false;
  settings.extension_count = 0;
  settings.split_halves = tile.bits.flag();
  settings.cutoff_bin = tile.limited_bin_of(tile.fex.v1.cutoff_freq);
  // Rounds up, so that an odd cutoff keeps its last bin: 701 becomes 351.
  if (settings.split_halves) settings.cutoff_bin = (settings.cutoff_bin + 1) / 2;
  read_modes(tile, coded);
  WMA_TRY(read_start(tile, coded));
  WMA_TRY(read_layouts(tile, coded));
  // With shared parameters the other channels copy the first; otherwise this range is empty.
  std::ranges::fill(all.subspan(coded.size()), coded[0]);
  return tile.bits.commit();
}

}  // namespace vemo::wma::frequency_ext
