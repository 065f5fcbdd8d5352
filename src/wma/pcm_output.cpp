/*
 * Carries finished samples from the store to the caller's buffers by way of one staging buffer.
 * The store's samples are appended there through an Interleaver in the stream's own width and
 * layout, then downmixed and changed in width in place, and last copied out interleaved or plane
 * by plane. set_up_output() has to come first, since it fixes the layout, the width and a capacity
 * for which every stage fits the buffer.
 */
#include "wma/pcm_output.h"

#include <algorithm>
#include <cstring>

#include "wma/pcm_kernels.h"

namespace vemo::wma {
namespace {

void zwmad_recon_core_24(const int32_t* const* planes, int count, int channels, uint8_t* output) {
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < channels; ++c, output += 3) store_le24(output, saturate_bits<24>(planes[c][i]));
  }
}

void narrow_to_16(uint8_t* samples, int count) {
  // Takes the upper two of three bytes, so 0x123456 becomes 0x1234 without rounding. Going forward
  // is right here, because a sample's new place never reaches into one that is still to be read.
  for (int i = 0; i < count; ++i) store_le(samples + 2 * i, load_le<int16_t>(samples + 3 * i + 1));
}

void widen_to_24(uint8_t* samples, int count) {
  // Runs from the last sample down, because the results are longer than their sources. Going up,
  // sample 1 would be written to bytes 3 to 5 and destroy sample 2 at bytes 4 and 5.
  for (int i = count; i-- > 0;) store_le24(samples + 3 * i, load_le<int16_t>(samples + 2 * i) << 8);
}

void zwmad_pcm_dnmix_convert(PcmOutput& output, int stream_bytes, int count) {
  uint8_t* samples = output.staging.data();
  // The downmix works in the stream's width, so it comes before the change of width, which then
  // has only the output's channels to convert.
  if (output.downmix) apply_downmix(*output.downmix, samples, stream_bytes, count);
  if (output.bytes < stream_bytes) narrow_to_16(samples, count * output.layout.count);
  if (output.bytes > stream_bytes) widen_to_24(samples, count * output.layout.count);
}

void zwmad_pcm_copy_out(const PcmOutput& output, int count, zcmn_pcm_buf& pcm) {
  const int channels = output.layout.count;
  if (output.interleaved) {
    std::memcpy(pcm.data[0], output.staging.data(), count * channels * output.bytes);
    pcm.samples[0] = count;
    return;
  }
  for (int c = 0; c < channels; ++c) {
    auto* plane = static_cast<uint8_t*>(pcm.data[c]);
    for (int i = 0; i < count; ++i) {
      std::memcpy(plane + i * output.bytes, &output.staging[(i * channels + c) * output.bytes], output.bytes);
    }
    pcm.samples[c] = count;
  }
}

}  // namespace

void Interleaver::append(const Planes& planes, int count) {
  // Continues behind what earlier calls have staged, so the samples may arrive in several runs.
  uint8_t* next = block_ + count_ * channels_ * (stream_.bits_per_sample / 8);
  if (stream_.bits_per_sample == 24) {
    zwmad_recon_core_24(planes.data(), count, channels_, next);
  } else {
    const auto convert =
        stream_.coding == Coding::standard ? kernel::zwmad_recon_core_std : kernel::zwmad_recon_core_pro;
    convert(planes.data(), count, channels_, reinterpret_cast<int16_t*>(next));
  }
  count_ += count;
}

Status set_up_output(PcmOutput& output, const zwmad_initdsc& descriptor, const zwmad_audio_obj& audio) {
  const StreamParams& stream = audio.stream;
  const ChannelLayout layouts[] = {audio.decoded_layout, mono_layout, stereo_layout};
  const int stream_bytes = stream.bits_per_sample / 8;
  // 0 keeps the decoded layout, 1 asks for mono and 2 for stereo.
  output.layout = layouts[descriptor.out_channels];
  output.bytes = descriptor.out_bytes != 0 ? static_cast<int>(descriptor.out_bytes) : stream_bytes;
  output.interleaved = descriptor.interleaved == 1;
  if (output.layout != audio.decoded_layout) {
    WMA_TRY(zwmad_init_ch_dnmix(output.downmix.emplace(), audio.decoded_layout, output.layout));
  }

  // The bytes that one sample of every channel needs at the widest stage. Six channels of 24 bits
  // that become 16-bit stereo need 6 * 3 = 18, though only 4 are handed out.
  const int widest =
      std::max(output.layout.count, audio.decoded_layout.count) * std::max(output.bytes, stream_bytes);
  const int budget = (stream.version == 3 ? ZWMAD_MAX_PCM_V3 : ZWMAD_MAX_PCM) >> stream.rate_shift;
  // One call gives no more than the byte budget allows and no more than one and a half times
  // `adj_frame`. The budget is halved with each step of `rate_shift`.
  output.capacity = std::min(budget / widest, 3 * stream.adj_frame / 2);
  return output.staging.allocate(output.capacity * widest) ? Status::ok : Status::no_memory;
}

bool has_room(const PcmOutput& output, const zcmn_pcm_buf& pcm) {
  // Interleaved output uses only the first slot, so the others may be null.
  const int slots = output.interleaved ? 1 : output.layout.count;
  return std::find(pcm.data, pcm.data + slots, nullptr) == pcm.data + slots;
}

Status zwmad_recon(PcmOutput& output, zwmad_audio_obj& audio, zcmn_pcm_buf& pcm) {
  const StreamParams& stream = audio.stream;
  Interleaver staged(output.staging.data(), audio.decoded_layout.count, stream);
  // The limit keeps the interleaver within the staging buffer. If the read fails, the counts in
  // `pcm` have not been touched.
  WMA_TRY(audio.store->read(std::min(audio.store->ready(), output.capacity), staged));
  zwmad_pcm_dnmix_convert(output, stream.bits_per_sample / 8, staged.count());
  zwmad_pcm_copy_out(output, staged.count(), pcm);
  pcm.bytes[0] = staged.count() * output.layout.count * output.bytes;
  pcm.channels = output.layout.count;
  pcm.bits = 8 * output.bytes;
  pcm.sample_rate = stream.sample_rate >> stream.rate_shift;
  pcm.interleaved = output.interleaved;
  return Status::ok;
}

}  // namespace vemo::wma
