/*
 * Turns the decoded time signal of a block into the caller's PCM. zaacd_recon first checks the
 * configuration and the channel map, folds more than two channels into two if a channel count is
 * asked for, converts each channel into its plane, and then copies or averages planes to reach
 * that count. Only after that does it describe the result in `pcm` and hand the planes to the
 * planar or the interleaving writer. The steps share one OutputFrame, a copy of the caller's,
 * whose channel count is updated by each change for the steps that follow.
 */
#include "aac/decoder/output.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "aac/decoder/output_kernels.h"
#include "aac/decoder/rounding.h"
#include "common/bytes.h"

namespace vemo::aac {
namespace {

// By output channel: its entry in the descriptor.
constexpr std::array<int, max_slots> plane_entries = {0, 1, 2, 4, 5, 6};
// The output channels of left, right, centre, LFE, left surround and right surround.
constexpr std::array<int, max_slots> surround_order = {1, 2, 0, 5, 3, 4};

template <int Size>
int32_t load_sample(const uint8_t* at) {
  // Sign extension makes a signed value of a sample of any size: the three bytes FF FF FF are read
  // as -1.
  return sign_extend(static_cast<uint32_t>(little_endian(Bytes(at, Size))), 8 * Size);
}

template <int Size>
void store_sample(uint8_t* at, int32_t sample) {
  // Copies the low bytes of the value, which relies on a little-endian host, and leaves the next
  // packed sample alone.
  std::memcpy(at, &sample, Size);
}

template <int Size>
void convert(int length, const int32_t* samples, uint8_t* pcm) {
  // At 8 bits the shift in biased_pcm is 17, so 131,072 becomes 1 and -131,072 becomes -2.
  for (int i = 0; i < length; ++i) store_sample<Size>(pcm + Size * i, biased_pcm<8 * Size>(samples[i]));
}

template <int Size>
void average(int length, uint8_t* first, const uint8_t* second) {
  for (int i = 0; i < Size * length; i += Size) {
    // The result replaces the sample in `first`. The division cuts towards zero: 3 and 4 give 4,
    // -3 and -4 give -3.
    store_sample<Size>(first + i, (load_sample<Size>(first + i) + load_sample<Size>(second + i) + 1) / 2);
  }
}

// Writes one channel of `channels` interleaved ones.
template <int Size>
void spread(int length, const uint8_t* plane, int channels, uint8_t* output) {
  for (int i = 0; i < length; ++i) std::memcpy(output + Size * channels * i, plane + Size * i, Size);
}

struct SampleFormat {
  int size;  // in bytes
  void (*convert)(int length, const int32_t* samples, uint8_t* pcm);
  void (*average)(int length, uint8_t* first, const uint8_t* second);
  void (*spread)(int length, const uint8_t* plane, int channels, uint8_t* output);
};

constexpr SampleFormat pcm_16 = {2, kernel::zaacd_output_to_pcm_16bit, average<2>, spread<2>};

// By zaacd_cfg's sample format.
constexpr std::array<SampleFormat, 4> formats = {
    {pcm_16, {1, convert<1>, average<1>, spread<1>}, pcm_16, {3, convert<3>, average<3>, spread<3>}}};

// Into the slots of the first two output channels.
void mix_down(OutputFrame& frame, RawBlock& block) {
  // The map lists centre, left, right, left surround, right surround and LFE. The kernel reads the
  // first five and writes over the first two, so map[0] and map[1] still lead to the output
  // signal.
  std::array<int32_t*, max_slots> slots;
  for (int channel = 0; channel < max_slots; ++channel) {
    slots[channel] = block.channels[frame.map[channel]].values.data();
  }
  kernel::zaacd_dnmix_3fr_2sr_lo_ro(frame.length, slots.data());
  frame.channels = 2;
}

// Turns one channel into two, or two into one.
void change_channel_count(const SampleFormat& format, OutputFrame& frame, PcmPlanes& planes) {
  if (frame.channels == 1) {
    std::copy_n(planes[0].bytes.data(), frame.length * format.size, planes[1].bytes.data());
    frame.channels = 2;
  } else {
    format.average(frame.length, planes[0].bytes.data(), planes[1].bytes.data());
    frame.channels = 1;
  }
}

void write_planar(const SampleFormat& format, const OutputFrame& frame, const PcmPlanes& planes,
                  zcmn_pcm_buf& pcm) {
  for (int channel = 0; channel < frame.channels; ++channel) {
    const int entry = plane_entries[channel];
    pcm.samples[entry] = frame.length;
    pcm.bytes[entry] = frame.length * format.size;
    std::memcpy(pcm.data[entry], planes[channel].bytes.data(), pcm.bytes[entry]);
  }
}

int write_interleaved(uint32_t format_index, const OutputFrame& frame, const PcmPlanes& planes,
                      zcmn_pcm_buf& pcm) {
  const SampleFormat& format = formats[format_index];
  // More than two channels are written as all six, silent ones included. With 1,024 samples of 3
  // bytes that makes 6,144 samples and 18,432 bytes.
  const int channels = frame.channels > 2 ? max_slots : frame.channels;
  const auto plane = [&](int channel) {
    return planes[channels > 2 ? surround_order[channel] : channel].bytes.data();
  };
  auto* output = static_cast<uint8_t*>(pcm.data[0]);
  pcm.samples[0] = channels * frame.length;
  pcm.bytes[0] = pcm.samples[0] * format.size;
  if (channels == 2)
    return zaacd_recon_interleave_2ch(frame.length, format_index, plane(0), plane(1), output);
  for (int channel = 0; channel < channels; ++channel) {
    format.spread(frame.length, plane(channel), channels, output + channel * format.size);
  }
  return ZAAC_OK;
}

}  // namespace

int zaacd_recon_interleave_2ch(int length, uint32_t format, const uint8_t* first, const uint8_t* second,
                               uint8_t* output) {
  if (format >= formats.size()) return ZAAC_UNSUPPORTED;
  if (formats[format].size == 2) {
    kernel::interleave_16bit(length, first, second, output);
  } else {
    // Each call steps over the other channel's places, and the second starts one sample in.
    formats[format].spread(length, first, 2, output);
    formats[format].spread(length, second, 2, output + formats[format].size);
  }
  return ZAAC_OK;
}

int zaacd_recon(const zaacd_cfg& config, OutputFrame frame, RawBlock& block, PcmPlanes& planes,
                zcmn_pcm_buf& pcm) {
  if (config.sample_format >= formats.size() || config.channel_mode > ZAACD_STEREO) return ZAAC_UNSUPPORTED;
  const SampleFormat& format = formats[config.sample_format];
  const int wanted_channels = static_cast<int>(config.channel_mode);
  // Checked before mix_down and the conversion, which use these entries as indexes into
  // block.channels. Above two channels they go through all six entries, even where the block has
  // fewer channels.
  const auto mapped = std::span(frame.map).first(frame.channels > 2 ? max_slots : frame.channels);
  if (std::ranges::any_of(mapped, [](uint8_t slot) { return slot >= max_slots; })) return ZAAC_BAD_STATE;
  if (config.channel_mode != ZAACD_KEEP_CHANNELS && frame.channels > 2) mix_down(frame, block);

  // From here on the planes are in output order.
  for (int channel = 0; channel < (frame.channels > 2 ? max_slots : frame.channels); ++channel) {
    format.convert(frame.length, block.channels[frame.map[channel]].values.data(),
                   planes[channel].bytes.data());
  }
  if (config.channel_mode != ZAACD_KEEP_CHANNELS && frame.channels != wanted_channels) {
    change_channel_count(format, frame, planes);
  }

  // Has to follow the down-mix and change_channel_count, which both alter frame.channels.
  pcm.channels = frame.channels;
  pcm.bits = 8 * format.size;
  pcm.sample_rate = static_cast<int32_t>(frame.sample_rate);
  pcm.interleaved = config.layout != ZAACD_PLANAR;
  if (pcm.interleaved) return write_interleaved(config.sample_format, frame, planes, pcm);
  write_planar(format, frame, planes, pcm);
  return ZAAC_OK;
}

}  // namespace vemo::aac
