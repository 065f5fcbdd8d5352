/*
 * Turns the quantised lines of a BSAC frame into its spectrum, in place. dequantise must run
 * first, as the stereo and noise steps work on scaled lines. apply_band_tools then goes over the
 * bands once for each tool, and the later tools read or replace what the earlier ones wrote.
 */
#include "aac/bsac/band_tools.h"

#include <algorithm>

#include "aac/decoder/dequantise.h"
#include "common/fixed_point.h"

namespace vemo::aac::bsac {
namespace {

// Times 2^exponent and a Q28 gain. A shift to the left comes before the product, one to the right after it.
void scale(const int32_t* from, int width, int exponent, int32_t gain, int32_t* to) {
  // At most one of the two shifts is not 0: an exponent of -2 gives 0 and 2.
  const int left = std::max(exponent, 0);
  const int right = std::max(-exponent, 0);
  for (int i = 0; i < width; ++i) to[i] = shift_right(mul_shift<28>(shift_left(from[i], left), gain), right);
}

void substitute_noise(std::span<Channel> channels, const NoiseBands& bands, NoiseGenerator& noise) {
  Channel& left = channels[0];
  for_each_band(left.stream.layout, [&](int entry, int first, int width) {
    const NoiseBand& band = bands[entry];
    if (band.in_channel[0]) noise.fill(left.stream.scale_factors[entry], &left.values[first], width);
    if (!band.in_channel[1] || band.mode == 0) return;
    Channel& right = channels[1];
    // The copy gives both channels the same noise; the other branch draws fresh noise at the
    // second channel's own level.
    if (left.stream.ms_used[entry] && left.stream.ms_mask != ms_by_stereo_info) {
      std::copy_n(&left.values[first], width, &right.values[first]);
    } else {
      noise.fill(right.stream.scale_factors[entry], &right.values[first], width);
    }
  });
}

}  // namespace

void apply_scalefactors_bsac(const zaacd_stream_rec& stream, int32_t* lines) {
  for_each_band(stream.layout, [&](int entry, int first, int width) {
    const int32_t scale_factor = stream.scale_factors[entry];
    // The scale factor counts quarter powers of two. -3 splits into -1 and 1, as -1 + 1/4 = -3/4,
    // so negative values need no case of their own.
    scale(lines + first, width, (scale_factor >> 2) - power_fraction_bits,
          zaacd_tbl_sf_gain[scale_factor & 3], lines + first);
  });
}

void dequantise(std::span<Channel> channels) {
  for (Channel& channel : channels) {
    zaacd_inverse_quantization(channel.values.data());
    apply_scalefactors_bsac(channel.stream, channel.values.data());
  }
}

void is_decode_bsac(const Channel& left, Channel& right) {
  for_each_band(left.stream.layout, [&](int entry, int first, int width) {
    const uint8_t book = left.stream.codebooks[entry];
    if (!codebook::is_intensity(book)) return;
    // In phase without M/S keeps the sign, and so does out of phase with it; the other two pairs
    // negate.
    const bool is_inverted = (book == codebook::intensity_in_phase) == left.stream.ms_used[entry];
    const int32_t position = right.stream.scale_factors[entry];
    const int32_t gain = intensity_gains[position & 3];
    // A larger position makes the second channel quieter: 5 gives a shift of -1 and the gain at
    // index 1.
    scale(&left.values[first], width, -(position >> 2), is_inverted ? -gain : gain, &right.values[first]);
  });
}

void apply_band_tools(std::span<Channel> channels, const NoiseBands& bands, NoiseGenerator& noise) {
  Channel& left = channels.front();
  Channel& right = channels.back();
  for_each_band(left.stream.layout, [&](int entry, int first, int width) {
    if (left.stream.ms_used[entry]) mid_side(&left.values[first], &right.values[first], width);
  });
  // Noise comes after M/S, which would otherwise mix it between the channels, and before
  // intensity, which must find the first channel's noise in place to copy it.
  substitute_noise(channels, bands, noise);
  if (channels.size() == 2) is_decode_bsac(left, right);
}

}  // namespace vemo::aac::bsac
