/*
 * Turns decoded samples into PCM of the configured width, channel count and layout. zvorbisd_recon
 * picks an instance of `deliver` by the sample format; that converts the channels, mixes or
 * doubles them and copies them to the caller's buffers. The conversions to 8 and 24 bits overwrite
 * the decoded samples, so a block can be delivered once. The configuration must have passed
 * is_known_output, as its values are used here unchecked.
 */
#include "ogg/decoder/output.h"

#include <algorithm>
#include <cstring>

#include "ogg/decoder/kernels.h"

namespace vemo::vorbis {
namespace {

// Indexes the data, samples and bytes of the PCM buffer alike. Slots that a layout does not use
// keep their old values.
enum Slot { interleaved_slot = 0, left_slot = 1, right_slot = 2 };

// In place, with rounding and saturation.
template <int Bits>
int32_t* reduce(Lines& samples, int count) {
  constexpr int shift = sample_fraction_bits + 1 - Bits;
  for (int32_t& sample : std::span(samples).first(count)) {
    // Adds the highest bit that the shift drops, which rounds halves up without risk of overflow.
    // For 8 bits the shift is 17, so 196608, or 1.5 steps, gives 1 + 1 = 2.
    sample = saturate_bits<Bits>((sample >> shift) + (sample >> (shift - 1) & 1));
  }
  return samples.data();
}

int32_t* to_8_bits(zvorbisd_work::Channel& channel, int count) { return reduce<8>(channel.samples, count); }

int16_t* to_16_bits(zvorbisd_work::Channel& channel, int count) {
  kernel::zvorbisd_output_to_pcm_16bit(channel.samples.data(), channel.samples_16.data(), count);
  return channel.samples_16.data();
}

int32_t* zvorbisd_out_24bit(zvorbisd_work::Channel& channel, int count) {
  return reduce<24>(channel.samples, count);
}

template <int Width, typename Sample>
void copy_channel(const Sample* samples, int count, void* destination) {
  auto* const bytes = static_cast<uint8_t*>(destination);
  if constexpr (Width == sizeof(Sample)) {
    std::copy_n(reinterpret_cast<const uint8_t*>(samples), count * Width, bytes);
  } else {
    // Takes the first `Width` bytes of a wider sample, which are its low ones on a little-endian
    // machine.
    for (ptrdiff_t i = 0; i < count; ++i) std::memcpy(bytes + i * Width, &samples[i], Width);
  }
}

template <int Width, typename Sample>
void zvorbisd_recon_interleave_2ch(const Sample* left, const Sample* right, int count, void* destination) {
  auto* const bytes = static_cast<uint8_t*>(destination);
  for (ptrdiff_t i = 0; i < count; ++i) {
    std::memcpy(bytes + 2 * i * Width, &left[i], Width);
    std::memcpy(bytes + (2 * i + 1) * Width, &right[i], Width);
  }
}

// `Width` is the bytes of a sample.
template <int Width, auto Convert>
void deliver(int count, int channels, zvorbisd_work& work, uint32_t channel_mode, zcmn_pcm_buf& pcm) {
  auto* const left = Convert(work.channels[0], count);
  // A stream with one channel uses the same samples for both sides and must not convert them
  // twice, since the conversion may work in place.
  auto* right = channels == 2 ? Convert(work.channels[1], count) : left;
  if (channel_mode == ZVORBISD_CHANNELS_MONO && channels == 2) {
    // Halving before the addition keeps the sum within the sample's range. The mix replaces the
    // left channel, and `right` then points to it as well.
    for (int i = 0; i < count; ++i) left[i] = (left[i] >> 1) + (right[i] >> 1);
    right = left;
  }
  pcm.bits = 8 * Width;
  pcm.channels = channel_mode == ZVORBISD_CHANNELS_KEEP   ? channels
                 : channel_mode == ZVORBISD_CHANNELS_MONO ? 1
                                                          : 2;

  const auto claim = [&](Slot slot, int samples) {
    pcm.samples[slot] = samples;
    pcm.bytes[slot] = samples * Width;
    return pcm.data[slot];
  };
  if (!pcm.interleaved) {
    copy_channel<Width>(left, count, claim(left_slot, count));
    // Separate buffers get the right side even in mono mode, as a copy of the left. It is left out
    // only when a stream of one channel is kept as it is.
    if (channel_mode != ZVORBISD_CHANNELS_KEEP || channels == 2) {
      copy_channel<Width>(right, count, claim(right_slot, count));
    }
  } else if (pcm.channels == 2) {
    // The sample count covers both channels here, so it is twice `count`.
    zvorbisd_recon_interleave_2ch<Width>(left, right, count, claim(interleaved_slot, 2 * count));
  } else {
    copy_channel<Width>(left, count, claim(interleaved_slot, count));
  }
}

}  // namespace

bool is_known_output(const zvorbisd_cfg& config) {
  return config.channel_mode <= ZVORBISD_CHANNELS_STEREO && config.sample_format <= ZVORBISD_FORMAT_24;
}

void zvorbisd_recon(int count, const Identification& stream, zvorbisd_work& work, const zvorbisd_cfg& config,
                    zcmn_pcm_buf& pcm) {
  // Indexed by sample_format, so it needs an entry for every format that is_known_output accepts.
  static constexpr std::array by_format = {deliver<2, to_16_bits>, deliver<1, to_8_bits>,
                                           deliver<2, to_16_bits>, deliver<3, zvorbisd_out_24bit>};
  pcm.sample_rate = static_cast<int32_t>(stream.sample_rate);
  // Must be set before the call below, because `deliver` chooses the layout from it.
  pcm.interleaved = config.interleaved != 0;
  by_format[config.sample_format](count, stream.channels, work, config.channel_mode, pcm);
}

}  // namespace vemo::vorbis
