/*
 * Turns the stored facts of a track into the public audio, video and text descriptions. For audio,
 * the parsers of the codec configuration run first on a zeroed info, and the sample entry then
 * fills the rate or channel count that they left at 0. The parsers therefore report no errors:
 * they return early and leave the rest to that fallback.
 */
#include "mp4/reader/stream_info.h"

#include <algorithm>
#include <cstring>

#include "common/units.h"
#include "mp4/reader/read_buffer.h"

namespace vemo::mp4 {
namespace {

// ISO/IEC 14496-3, 1.6.2.1. What a short configuration does not reach stays 0.
void read_audio_specific_config(Bytes configuration, zmp4fds_aud_info& info) {
  // Five bits hold the object type up to 30. The value 31 announces six more bits, counted from
  // 32: 31 followed by 10 is type 42.
  constexpr uint32_t escape_object_type = 31;
  constexpr uint32_t explicit_rate = 15;
  // Indexes 13 and 14 have no rate and read as 0, so the sample entry's rate is used. Index 15
  // never reaches the table, as it means that the rate itself follows in 24 bits.
  constexpr int32_t rates[15] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
  constexpr int32_t channel_counts[8] = {0, 1, 2, 3, 4, 5, 6, 8};
  zmp4fd_rdbuf bits;
  if (!zmp4fd_rdbuf_meminit(bits, configuration)) return;

  const std::optional<uint32_t> type = zmp4fd_rdbuf_bits(bits, 5);
  if (!type) return;
  info.object_type = *type;
  if (*type == escape_object_type) {
    const std::optional<uint32_t> extension = zmp4fd_rdbuf_bits(bits, 6);
    if (!extension) return;
    info.object_type = 32 + *extension;
  }

  const std::optional<uint32_t> rate_index = zmp4fd_rdbuf_bits(bits, 4);
  if (!rate_index) return;
  const std::optional<uint32_t> rate = *rate_index == explicit_rate
                                           ? zmp4fd_rdbuf_bits(bits, 24)
                                           : std::optional<uint32_t>(rates[*rate_index]);
  if (!rate) return;
  info.sample_rate = *rate;

  if (const std::optional<uint32_t> layout = zmp4fd_rdbuf_bits(bits, 4)) {
    // Layout 7 stands for 8 channels, layouts from 8 up are reported as 1, and layout 0 leaves the
    // count to the sample entry.
    info.channels = *layout < std::size(channel_counts) ? channel_counts[*layout] : 1;
  }
}

// ETSI TS 102 366, annex F. The info keeps the largest rate and channel count of the substreams.
void add_ac3_substream(int fscod, int acmod, int lfeon, zmp4fds_aud_info& info) {
  constexpr int32_t rates[4] = {48000, 44100, 32000, 0};
  constexpr int32_t full_bandwidth_channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
  // The two-bit and three-bit indexes cannot leave their tables. A code of 3 gives rate 0, which
  // the maximum ignores. With acmod 7 and lfeon 1 the count is 5 + 1 = 6.
  info.sample_rate = std::max(info.sample_rate, rates[fscod]);
  info.channels = std::max(info.channels, full_bandwidth_channels[acmod] + lfeon);
}

void read_ac3_config(Bytes bytes, zmp4fds_aud_info& info) {
  if (bytes.size() >= 2) add_ac3_substream(bytes[0] >> 6, bytes[1] >> 3 & 7, bytes[1] >> 2 & 1, info);
}

void read_enhanced_ac3_config(ByteReader fields, zmp4fds_aud_info& info) {
  // The low three bits hold the number of substreams less one, so 0 still means one pass.
  for (int substreams = (fields.u16be() & 7) + 1; substreams > 0; --substreams) {
    const Bytes bytes = fields.bytes(3);
    if (bytes.empty()) return;
    add_ac3_substream(bytes[0] >> 6, bytes[1] >> 1 & 7, bytes[1] & 1, info);
    const int dependent_substreams = bytes[2] >> 1 & 15;
    // An entry with dependent substreams is four bytes long instead of three; without this skip
    // the next entry would be read one byte early.
    if (dependent_substreams > 0) fields.skip(1);
  }
}

uint32_t buffer_size(const zmp4fd_track& track, uint32_t margin) {
  const std::optional<zmp4fd_dec_config>& decoder = track.description.decoder;
  if (!decoder || decoder->buffer_size == 0) return 0;
  // The sum is rounded up to a multiple of 8: 1000 + 4096 + 5 = 5101 becomes 5104.
  return (decoder->buffer_size + margin + track.configuration.size() + 7) / 8 * 8;
}

uint32_t bytes_per_second(const zmp4fd_track& track) {
  const std::optional<zmp4fd_dec_config>& decoder = track.description.decoder;
  return decoder ? decoder->average_bitrate / 8 : 0;
}

zmp4fds_label label_of(const zmp4fd_track& track) {
  const char* name = track.handler_name.data();
  // The length includes the terminating zero. "und" stays when the track names no language.
  zmp4fds_label label{"und", ZCMN_TEXT_UTF8, static_cast<uint32_t>(std::strlen(name) + 1), name, 0};
  if (track.language == 0) return label;
  // The code packs three letters of five bits each, the first one highest, as distances from 0x60:
  // 0x15C7 holds 5, 14 and 7, which is "eng".
  for (int i = 0; i < 3; ++i)
    label.language[i] = static_cast<char>(0x60 + (track.language >> (10 - 5 * i) & 31));
  return label;
}

// Whole frames a second, from the duration to its tick rather than whole seconds: 100 frames in 3.96 s are 25
// a second, not 33.
uint32_t frame_rate(uint32_t samples, int64_t duration) {
  // Guards the division below against a track without a duration.
  if (duration <= 0) return 0;
  return static_cast<uint32_t>(std::min<int64_t>(rescale(samples, ticks_per_second, duration), UINT32_MAX));
}

}  // namespace

zmp4fds_aud_info zmp4fd_build_aud_info(const zmp4fd_track& track) {
  constexpr uint32_t buffer_margin = 4096;
  zmp4fds_aud_info info{};
  info.track = track.index;
  info.format = track.description.format;
  info.media_type = zcmn_fcc2mt(info.format);
  if (info.format == ZCMN_FORMAT_AAC) read_audio_specific_config(track.configuration, info);
  if (info.format == fourcc("ac-3")) read_ac3_config(track.configuration, info);
  if (info.format == fourcc("ec-3")) read_enhanced_ac3_config(ByteReader(track.configuration), info);

  const SampleEntry& entry = track.description.first_entry;
  // The entry's fields have 16 bits, so it could not hold a rate such as 96000; that is why the
  // configuration goes first.
  if (info.channels == 0) info.channels = entry.channels;
  if (info.sample_rate == 0) info.sample_rate = entry.sample_rate;
  info.bits = entry.sample_size;
  info.buffer_size = buffer_size(track, buffer_margin);
  info.bytes_per_second = bytes_per_second(track);
  info.present = 1;
  info.label = label_of(track);
  return info;
}

zmp4fds_vid_info build_video_info(const zmp4fd_track& track) {
  constexpr uint32_t buffer_margin = 32768;
  const SampleEntry& entry = track.description.first_entry;
  const uint32_t samples = track.tables.stsz.count;
  return {.track = track.index,
          .format = track.description.format,
          .buffer_size = buffer_size(track, buffer_margin),
          .width = entry.width,
          .height = entry.height,
          .sample_count = samples,
          .depth = entry.depth,
          .has_sync_table = !track.sync_samples.empty(),
          .bytes_per_second = bytes_per_second(track),
          .frame_rate = frame_rate(samples, track.duration),
          .media_type = zcmn_fcc2mt(track.description.format),
          .rotation = track.rotation};
}

zmp4fds_txt_info build_text_info(const zmp4fd_track& track) {
  return {.track = track.index,
          .format = track.description.format,
          .present = 1,
          .media_type = zcmn_fcc2mt(track.description.format),
          .label = label_of(track)};
}

}  // namespace vemo::mp4
