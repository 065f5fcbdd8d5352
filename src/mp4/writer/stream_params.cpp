/*
 * Keeps the table of known formats, checks the parameters of a track and makes a copy that owns
 * its codec data. `are_valid` has to accept the parameters before `zmp4fm_stsd_info_cpy` gets
 * them, since the copy dereferences the format it looks up and relies on the counts and sizes of
 * the parameter sets. The copy starts with the caller's pointers, which are then redirected into
 * one buffer. The format found there also decides the timescale.
 */
#include "mp4/writer/stream_params.h"

#include <algorithm>
#include <string_view>

namespace vemo::mp4 {
namespace {

constexpr SampleFormat sample_formats[] = {
    {ZCMN_MT_H263, "s263", "d263", handler::video},   {ZCMN_MT_H264, "avc1", "avcC", handler::video},
    {ZCMN_MT_MPEG4, "mp4v", "esds", handler::video},  {ZCMN_MT_AAC, "mp4a", "esds", handler::sound},
    {ZCMN_MT_MP3, "mp4a", "esds", handler::sound},    {ZCMN_MT_EVRC, "sevc", "devc", handler::sound},
    {ZCMN_MT_QCELP, "sqcp", "dqcp", handler::sound},  {ZCMN_MT_AMR_NB, "samr", "damr", handler::sound},
    {ZCMN_MT_AMR_WB, "sawb", "damr", handler::sound},
};

constexpr int32_t units_per_frame = 1000;            // of a video track's timescale
// Half of what 28 bits can express, which leaves room for the descriptors that enclose the
// configuration.
constexpr int32_t max_configuration_size = 1 << 27;  // descriptor lengths have 28 bits
constexpr int32_t shortest_sequence_set = 8;

bool is_among(int32_t value, std::initializer_list<int32_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool is_given(const zmp4fms_config& config) {
  return config.data && config.size >= 1 && config.size <= max_configuration_size;
}

Bytes without_start_code(const zmp4fms_parameter_sets& sets, int index) {
  using namespace std::string_view_literals;
  ByteReader set(Bytes(sets.data[index], sets.sizes[index]));
  // At most one start code is removed, and a set without one is kept whole. The `sv` suffix
  // matters: as plain C strings, both codes would end at their first zero byte.
  if (!set.consume("\0\0\0\1"sv)) set.consume("\0\0\1"sv);
  return set.rest();
}

bool are_valid(const zmp4fms_parameter_sets& sets) {
  if (sets.count < 1 || sets.count > ZMP4FM_MAX_PARAMETER_SETS) return false;
  for (int i = 0; i < sets.count; ++i) {
    if (!sets.data[i] || sets.sizes[i] < 1) return false;
    // Measured without the start code, so a set made of nothing else counts as empty. The upper
    // limit comes from the two-byte size in `avcC`.
    const size_t size = without_start_code(sets, i).size();
    if (size == 0 || size > UINT16_MAX) return false;
  }
  return true;
}

bool are_valid(const zmp4fms_audio_params& audio) {
  return audio.sample_rate >= 1 && audio.bits >= 1 && audio.channels >= 1;
}

bool are_valid(const zmp4fms_video_params& video) {
  // Keeps the timescale within `int32_t`: the highest frame rate accepted is 2147483647 / 1000 =
  // 2147483.
  return video.width >= 1 && video.height >= 1 && video.depth >= 1 && video.frame_rate >= 1 &&
         video.frame_rate <= INT32_MAX / units_per_frame;
}

bool suit_their_codec(const zmp4fms_params& params) {
  switch (params.media_type) {
    case ZCMN_MT_AAC:
      return is_given(params.codec.config) &&
             is_among(params.profile, {ZMP4FMS_AAC_PROFILE_FIRST, ZMP4FMS_AAC_PROFILE_LAST});
    case ZCMN_MT_MPEG4: return is_given(params.codec.config);
    case ZCMN_MT_H263:
      return is_among(params.profile, {0, 3}) && is_among(params.level, {10, 20, 30, 40, 50, 60, 70});
    case ZCMN_MT_H264:
      return is_among(params.profile, {66, 77, 88, 100, 110, 122, 144}) &&
             is_among(params.level, {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 40, 41, 42, 50, 51}) &&
             are_valid(params.codec.avc.sequence) && are_valid(params.codec.avc.picture) &&
             params.codec.avc.sequence.sizes[0] >= shortest_sequence_set;
    // The other formats have no demands here; for MP3 a configuration stays optional.
    default: return true;
  }
}

bool own_parameter_sets(StreamParams& params) {
  const std::initializer_list<zmp4fms_parameter_sets*> groups = {&params.codec.avc.sequence,
                                                                 &params.codec.avc.picture};
  size_t total = 0;
  for (const zmp4fms_parameter_sets* sets : groups) {
    // These sizes still include start codes, so the total may exceed what is copied but never
    // falls short.
    for (int i = 0; i < sets->count; ++i) total += sets->sizes[i];
  }
  if (!params.storage.allocate(total)) return false;
  uint8_t* next = params.storage.data();
  for (zmp4fms_parameter_sets* sets : groups) {
    for (int i = 0; i < sets->count; ++i) {
      // The view must be taken before the pointer and size below are overwritten, as it reads the
      // caller's bytes through them.
      const Bytes set = without_start_code(*sets, i);
      sets->data[i] = next;
      sets->sizes[i] = static_cast<int32_t>(set.size());
      next = std::copy(set.begin(), set.end(), next);
    }
  }
  return true;
}

bool own_configuration(StreamParams& params) {
  const bool is_used = params.format->configuration_box == fourcc("esds") && is_given(params.codec.config);
  if (is_used && !params.storage.assign(Bytes(params.codec.config.data, params.codec.config.size)))
    return false;
  // Runs for an unused configuration too, so that no pointer to the caller's memory stays behind.
  params.codec.config = {params.storage.data(), static_cast<int32_t>(params.storage.size())};
  return true;
}

}  // namespace

const SampleFormat* zmp4fm_stsd_mtype(zcmn_mt media_type) {
  for (const SampleFormat& format : sample_formats) {
    if (format.media_type == media_type) return &format;
  }
  return nullptr;
}

bool are_valid(const zmp4fms_params& params) {
  const SampleFormat* format = zmp4fm_stsd_mtype(params.media_type);
  // An unknown media type has to end the check here, because the handler is read next.
  if (!format || params.chunk_size < 1) return false;
  return (format->handler == handler::video ? are_valid(params.media.video)
                                            : are_valid(params.media.audio)) &&
         suit_their_codec(params);
}

uint32_t StreamParams::timescale() const {
  // A video at 25 frames a second gets 25000, so one frame lasts 1000 units; in audio, a unit is
  // one sampling period.
  return is_video() ? units_per_frame * media.video.frame_rate : media.audio.sample_rate;
}

bool zmp4fm_stsd_info_cpy(StreamParams& copy, const zmp4fms_params& valid_params) {
  static_cast<zmp4fms_params&>(copy) = valid_params;
  copy.format = zmp4fm_stsd_mtype(copy.media_type);
  return copy.media_type == ZCMN_MT_H264 ? own_parameter_sets(copy) : own_configuration(copy);
}

}  // namespace vemo::mp4
