#include "aac/decoder/stereo.h"

#include <algorithm>
#include <bit>

#include "common/fixed_point.h"

namespace vemo::aac {
namespace {

VEMO_CLONED void apply_mid_side(Channel& left, Channel& right) {
  for_each_band(left.stream.layout, [&](int entry, int first, int width) {
    if (!left.stream.ms_used[entry] || left.stream.codebooks[entry] == codebook::noise) return;
    if (codebook::is_intensity(right.stream.codebooks[entry])) return;
    mid_side(&left.values[first], &right.values[first], width);
  });
}

// The generator's state before each noise band of the first channel of a pair, by the band's first line. The
// entries of other lines stay unwritten.
using BandSeeds = std::array<uint32_t, frame_length>;

void substitute_noise(Channel& channel, NoiseGenerator& noise, BandSeeds* seeds = nullptr) {
  for_each_band(channel.stream.layout, [&](int entry, int first, int width) {
    if (channel.stream.codebooks[entry] != codebook::noise) return;
    if (seeds) (*seeds)[first] = noise.state();
    noise.fill(channel.stream.scale_factors[entry], &channel.values[first], width);
  });
}

// The noise and intensity bands of the second channel of a pair. ms_used, which only a common window has,
// makes the noise of a band that is noise in both channels correlated: the right band repeats the left band's
// random vector at its own energy (ISO/IEC 14496-3, 4.6.13.3). Any other noise band gets noise of its own.
void complete_right(const Channel& left, Channel& right, NoiseGenerator& noise, const BandSeeds& seeds) {
  for_each_band(right.stream.layout, [&](int entry, int first, int width) {
    const uint8_t book = right.stream.codebooks[entry];
    if (book < codebook::noise) return;
    const int32_t value = right.stream.scale_factors[entry];
    const bool ms_used = left.stream.ms_used[entry];
    if (codebook::is_intensity(book)) {
      const int sign = left.stream.ms_mask == MsMask::per_band && ms_used ? -1 : 1;
      zaacd_sp_istero(&left.values[first], value, width, book, sign, &right.values[first]);
    } else if (ms_used && left.stream.codebooks[entry] == codebook::noise) {
      NoiseGenerator(seeds[first]).fill(value, &right.values[first], width);
    } else {
      noise.fill(value, &right.values[first], width);
    }
  });
}

}  // namespace

uint32_t zaacd_isqrt64(uint64_t value) {
  uint32_t root = 0;
  for (int bit = (63 - std::countl_zero(value | 1)) / 2; bit >= 0; --bit) {
    const uint32_t trial = root | 1U << bit;
    if (uint64_t{trial} * trial <= value) root = trial;
  }
  return root;
}

void NoiseGenerator::fill(int32_t energy, int32_t* lines, int width) {
  constexpr std::array<int32_t, 4> quarter_powers = {16384, 19484, 23170, 27554};  // 2^(k/4), Q14
  uint32_t state = state_;
  uint64_t sum = 0;
  for (int i = 0; i < width; ++i) {
    state = state * 16'664'525 + 1'013'904'223;
    lines[i] = static_cast<int32_t>(state) >> 18;
    sum += static_cast<uint32_t>(lines[i] * lines[i]);
  }
  state_ = state;
  if (sum == 0) return;

  const int64_t normaliser = (1U << 30) / zaacd_isqrt64(sum);
  const int64_t gain =
      wrap_mul(shift_left(normaliser, energy >> 2), quarter_powers[energy & 3]) >> 14;  // Q30
  for (int i = 0; i < width; ++i) lines[i] = static_cast<int32_t>(wrap_mul(gain, lines[i]) >> 30);
}

void mid_side(int32_t* __restrict left, int32_t* __restrict right, int width) {
  for (int i = 0; i < width; ++i) {
    const int32_t mid = left[i];
    left[i] = wrap_add(mid, right[i]);
    right[i] = wrap_sub(mid, right[i]);
  }
}

VEMO_CLONED void zaacd_sp_istero(const int32_t* __restrict left, int32_t position, int width, uint8_t book,
                                 int sign, int32_t* __restrict right) {
  if (book == codebook::intensity_out_of_phase) sign = -sign;
  if (!codebook::is_intensity(book)) sign = 0;
  const int32_t gain = intensity_gains[position & 3];
  for (int i = 0; i < width; ++i) {
    right[i] = wrap_mul(mul_shift<28>(shift_signed(left[i], -(position >> 2)), gain), sign);
  }
}

void apply_band_tools(RawBlock& block, NoiseGenerator& noise) {
  for (int slot = 0; slot < block.channel_count; ++slot) {
    Channel& channel = block.channels[slot];
    if (!channel.stream.first_of_pair) {
      substitute_noise(channel, noise);
      continue;
    }
    Channel& right = block.channels[++slot];
    if (channel.stream.ms_mask != MsMask::none) apply_mid_side(channel, right);
    BandSeeds seeds;
    substitute_noise(channel, noise, &seeds);
    complete_right(channel, right, noise, seeds);
  }
}

}  // namespace vemo::aac
