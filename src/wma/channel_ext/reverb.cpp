/*
 * Keeps a ring of past spectra for each channel and each frequency range, and runs all-pass
 * sections over it in place. In each tile, read filters the ring, steps it on and copies out a
 * delayed spectrum; write then fills the slot that the step freed. The ring has the resolution of
 * the largest tile, so smaller tiles are refined on the way in and coarsened on the way out, with
 * one scratch spectrum shared by both directions.
 */
#include "wma/channel_ext/reverb.h"

#include <algorithm>
#include <numbers>

#include "common/fixed_point.h"
#include "common/table_math.h"
#include "wma/channel_ext/band_kernels.h"

namespace vemo::wma::channel_ext {
namespace {

using table_math::to_fixed;

constexpr int32_t section_factors[] = {to_fixed(0.7, 30), to_fixed(0.6, 30), to_fixed(0.5, 30)};

// The slot that is read, by the number of sections and the choice of delay.
constexpr int delays[3][4] = {{1, 2, 2, 2}, {1, 2, 4, 4}, {1, 2, 4, 7}};

// Q22, for `ratio` bins of the history to a coefficient.
int32_t resolution_factor(int ratio) {
  constexpr int32_t root_two = to_fixed(std::numbers::sqrt2, param_frac_bits);
  const int octaves = floor_log2(ratio);
  // Up to 16 this is the square root of a ratio that is a power of two: 2 gives 1.414, 4 gives 2,
  // and 8 gives 2 * 1.414.
  return ratio > 16 ? param_one : (octaves % 2 ? root_two : param_one) << octaves / 2;
}

// The bins of the bands that have their centre below a frequency, up to a multiple of 4.
int bins_below(int frequency, const BandCut& bands, int length, int sample_rate) {
  int start = 0;
  for (const int size : bands.bands()) {
    // Compares the band's centre, (start + size / 2) * sample_rate / (2 * length), without
    // dividing. At 48000 Hz and length 2048, 5000 Hz is near bin 427, so a band of 64 bins from
    // bin 400, centred on 432, ends the search and gives 400.
    if (mul_wide(start + size / 2, sample_rate) >= mul_wide(2 * frequency, length)) break;
    start += size;
  }
  return (start + 3) / 4 * 4;
}

void coarsen(const int32_t* fine, int ratio, int32_t* coarse, int count) {
  for (int i = 0; i < count; ++i) {
    int32_t sum = 0;
    for (int p = 0; p < ratio; ++p) sum = wrap_add(sum, *fine++);
    coarse[i] = sum;
  }
  kernel::chex_recon_mono_ddo_scale(count, resolution_factor(ratio), coarse, coarse);
}

void refine(const int32_t* coarse, int count, int ratio, int32_t* fine) {
  const int32_t factor = resolution_factor(ratio);
  const auto scaled = mul_shift<param_frac_bits>;
  for (int p = 0; p < ratio; ++p) {
    // Linear interpolation between neighbours: at ratio 4 and p = 1, three quarters of this
    // coefficient and one quarter of the next.
    const int32_t own = factor * (ratio - p) / ratio;
    const int32_t next = factor * p / ratio;
    for (int i = 0; i + 1 < count; ++i)
      fine[i * ratio + p] = wrap_add(scaled(coarse[i], own), scaled(coarse[i + 1], next));
    // The last coefficient has no neighbour above it and is held flat.
    fine[(count - 1) * ratio + p] = scaled(coarse[count - 1], factor);
  }
}

}  // namespace

bool zwmadp_chex_reverb::allocate(const BandCut& bands, int largest_tile, int sample_rate) {
  length_ = largest_tile;
  const int edges[] = {0, bins_below(5000, bands, length_, sample_rate),
                       bins_below(10000, bands, length_, sample_rate), length_};
  int words = 0;
  for (int s = 0; Stage & stage : stages_) {
    stage.begin = edges[s];
    stage.width = edges[++s] - stage.begin;
    words += channels * stage.slots() * stage.width;
  }
  if (!history_.allocate(words) || !fine_.allocate(length_)) return false;
  // One buffer serves all the stages, which lie one after another, each with all the slots of
  // channel 0 before those of channel 1.
  for (int32_t* next = history_.data(); Stage & stage : stages_) {
    stage.history = std::exchange(next, next + channels * stage.slots() * stage.width);
  }
  return true;
}

// The ring positions can stay as they are, since all slots are equal once they are zero.
void zwmadp_chex_reverb::zwmadp_chex_clr_reverb_his() { std::ranges::fill(history_, 0); }

int32_t* zwmadp_chex_reverb::zwmadp_chex_hist_slot(const Stage& stage, int channel, int delta) {
  return stage.history +
         (channel * stage.slots() + (stage.positions[channel] + delta) % stage.slots()) * stage.width;
}

// Section j delays by j tiles, and starts at the slot where the one before has its output.
void zwmadp_chex_reverb::filter(const Stage& stage, int channel) {
  const auto slot = [&](int delta) { return zwmadp_chex_hist_slot(stage, channel, delta); };
  // Three sections use slots 0, 1, 2, then 1, 3, 5, then 3, 6, 9. The highest is 9, which is why
  // the ring has 10 slots.
  for (int j = 1, input = 0; j <= stage.sections; input += j++) {
    kernel::zwmadp_cx_rf_loop(stage.width, section_factors[j - 1], slot(input), slot(input + 2 * j),
                              slot(input + j));
  }
}

void zwmadp_chex_reverb::read(int channel, int delay, int32_t* output, int tile_size) {
  int32_t* fine = tile_size == length_ ? output : fine_.data();
  for (Stage& stage : stages_) {
    filter(stage, channel);
    // The oldest slot becomes slot 0, ready for write, and the others move up by one. The section
    // outputs at 1, 3 and 6 are now at 2, 4 and 7, so the delay chooses how many sections the
    // signal has passed, up to those the stage has.
    stage.positions[channel] = (stage.positions[channel] + stage.slots() - 1) % stage.slots();
    std::copy_n(zwmadp_chex_hist_slot(stage, channel, delays[stage.sections - 1][delay]), stage.width,
                fine + stage.begin);
  }
  if (tile_size < length_) coarsen(fine, length_ / tile_size, output, tile_size);
}

void zwmadp_chex_reverb::write(int channel, const int32_t* spectrum, int tile_size) {
  if (tile_size < length_) refine(spectrum, tile_size, length_ / tile_size, fine_.data());
  const int32_t* fine = tile_size == length_ ? spectrum : fine_.data();
  for (const Stage& stage : stages_)
    std::copy_n(fine + stage.begin, stage.width, zwmadp_chex_hist_slot(stage, channel, 0));
}

}  // namespace vemo::wma::channel_ext
