/*
 * Produces core frames of noise and appends hand-coded channel extension parameters to them. The
 * header flag goes to the first subframe of a frame, and the global parameters, split flags and
 * tiles go to the last; in a frame with one subframe they simply follow each other. Values are
 * coded as differences from the band below or from the same band of the previous block. That block
 * is remembered from one call to the next, so one writer must be given its frames in stream order.
 */
#include "wma/channel_ext/streams.h"

#include <random>

namespace vemo::test {
namespace {

using wma::channel_ext::TilingMode;

// Codes a value below count in as few bits as possible, the first ones a bit shorter. With count 5
// the width is 3 and 3 codes are spare: 0 to 2 take two bits, while 3 and 4 become 6 and 7 in
// three.
void put_one_of(BitBuilder& bits, int value, int count) {
  const int width = ceil_log2(count);
  const int spare = (1 << width) - count;
  bits.put(value < spare ? value : value + spare, width - (value < spare));
}

// Changes of 13 and more share one code, followed by the excess, so 20 is the escape and then 7.
// The largest change is 64, from -32 to 32. A change of 0 has no sign bit.
void put_scale(BitBuilder& bits, int change) {
  constexpr int escape = 13;
  pair_scale_code(true).put(bits, std::min(std::abs(change), escape));
  if (std::abs(change) >= escape) put_one_of(bits, std::abs(change) - escape, 65 - escape);
  bits.put(change > 0, change != 0);
}

// Writes as many ones as the steps, then a zero unless no longer run is possible, then a direction
// only if both would stay in range. From 5 to 2 within 0 to 5 this gives 1110 and no direction,
// since 8 is out of range.
void put_unary(BitBuilder& bits, int index, int previous, int low, int high) {
  const int magnitude = std::abs(index - previous);
  bits.put(-1, magnitude).put(0, magnitude < std::max(previous - low, high - previous));
  bits.put(index > previous, magnitude > 0 && previous + magnitude <= high && previous - magnitude >= low);
}

// Angles go round in eight steps, so the change is first brought into -3 to 4: 5 becomes -3, and
// -4 becomes 4. Adding 19 keeps the remainder from going negative.
void put_phase(BitBuilder& bits, int change) {
  change = (change + 19) % 8 - 3;
  bits.flag(change != 0);
  if (change != 0) put_one_of(bits, 2 * (std::abs(change) - 1) + (change < 0), 7);
}

}  // namespace

std::vector<ProFrame> noise_frames(int count, int channels, bool is_cut) {
  const std::vector<int> cuts[] = {
      {2048}, {128, 512, 128, 256, 1024}, {1024, 1024}, {1024, 512, 256, 128, 128}};
  std::mt19937 random(1);
  std::vector<ProFrame> frames(count, {.subframes = {}});
  for (int f = 0; f < count; ++f) {
    for (const int size : cuts[is_cut ? f % 4 : 0]) {
      ProSubframe& subframe = frames[f].subframes.emplace_back(ProSubframe{.size = size, .quant_idx = 72});
      for (int c = 0; c < channels; ++c) {
        Levels& levels = subframe.channels.emplace_back().levels = Levels(size * 3 / 4);
        for (int32_t& level : levels) level = static_cast<int>(random() % 31) - 15;
      }
    }
  }
  frames.back().skip_end = 0;
  return frames;
}

void PairWriter::put(ProFrame& frame, bool has_header, const std::vector<std::optional<PairBlock>>& tiles) {
  frame.subframes.front().plus.flag(has_header).put(0, has_header ? 2 : 0);
  BitBuilder& bits = frame.subframes.back().plus;
  if (has_header) put_globals(bits);
  for (const bool is_split : split_flags) bits.flag(is_split);
  for (const std::optional<PairBlock>& tile : tiles) {
    bits.flag(tile.has_value());
    if (tile) put_block(bits, *tile);
  }
}

// Each block brings its configuration, its normalisation, its delay and its bands' signs.
void PairWriter::put_globals(BitBuilder& bits) const {
  bits.flag(true).flag(false);
  bits.put(0, 3).flag(true).put(0, 2).flag(false).flag(gain_form).put(0, 2);
  put_one_of(bits, wma::channel_ext::normalisation_per_tile, 3);
  bits.put(0, 2);
  put_one_of(bits, wma::channel_ext::reverb_delay_per_tile, 5);
  bits.put(0, gain_form ? 4 : 6).put(3, 2);
  // By subframes is 0, fixed is 10 and by split flags is 11.
  bits.flag(tiling != TilingMode::by_subframes)
      .put(tiling == TilingMode::by_split_flags, tiling != TilingMode::by_subframes);
  bits.flag(false);
}

void PairWriter::put_block(BitBuilder& bits, const PairBlock& block) {
  const int count = wma::channel_ext::band_count_of(wma::pro::PlusMode::tiled_v2, block.config);
  bits.flag(block.is_between_tiles).flag(true).put(block.config, 3).put(1, count >= 16);
  bits.flag(true).put(3, 2).put(0b11, 2);
  put_one_of(bits, !block.from_tile, 3);
  put_one_of(bits, !block.from_tile, gain_form ? 3 : 2);
  put_one_of(bits, !block.from_tile, 3);
  // The lowest band has none below it and starts from full correlation, or in the gain form from a
  // second scale of 0.
  PairBand below = {.second = gain_form ? 0 : 5};
  for (int b = 0; b < count; ++b) {
    const PairBand& band = block.bands[std::min<size_t>(b, block.bands.size() - 1)];
    const PairBand& previous = block.from_tile ? latest_[b] : below;
    bits.flag(band.is_sum);
    put_scale(bits, band.first - previous.first);
    if (gain_form) {
      put_scale(bits, band.second - previous.second);
      put_unary(bits, band.angle, previous.angle, -5, 5);
    } else if (std::abs(band.first) != 32) {
      // A first index of 32 either way ends the band here, and a correlation of 0 has no angle
      // after it.
      put_unary(bits, band.second, previous.second, 0, 5);
      if (band.second != 0) put_phase(bits, band.angle - previous.angle);
    }
    below = latest_[b] = band;
  }
}

}  // namespace vemo::test
