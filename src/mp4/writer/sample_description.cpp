/*
 * Builds sample descriptions in memory and later writes them out. `zmp4fm_stsd_append` fills two
 * byte vectors for an entry: the fixed audio or visual fields, and the payload of the decoder's
 * configuration box, whose form is chosen by the code in the format. The size and dump functions
 * need only the finished list, and both take their sizes from the same helpers, so that the box
 * headers agree with the bytes behind them. The appending helpers stop at the first failure and
 * return false, and the unfinished entry is then dropped.
 */
#include "mp4/writer/sample_description.h"

#include <algorithm>
#include <array>

#include "mp4/writer/box_header.h"
#include "mp4/writer/raw_struct.h"

namespace vemo::mp4 {
namespace {

// ISO/IEC 14496-12, 12.1.3 and 12.2.3.

struct AudioEntry {
  uint16_t reserved0[3]{};
  uint16_t data_reference_index = 1;
  uint16_t reserved1[4]{};
  uint16_t channel_count;
  uint16_t sample_size;
  uint16_t reserved2[2]{};
  uint16_t sample_rate;
  uint16_t sample_rate_fraction = 0;
};
// All members are 16 bits wide, so a single row covers the structure: 3 + 1 + 4 + 1 + 1 + 2 + 1 +
// 1 = 14 elements, or 28 bytes. A member of another size would need a row of its own.
constexpr FieldRow audio_entry_layout[] = {VEMO_FIELDS(AudioEntry, reserved0, sample_rate_fraction)};

struct VisualEntry {
  uint16_t reserved0[3]{};
  uint16_t data_reference_index = 1;
  uint16_t reserved1[8]{};
  uint16_t width;
  uint16_t height;
  uint32_t resolution[2] = {72 * unity, 72 * unity};
  uint32_t reserved2 = 0;
  uint16_t frame_count = 1;
  uint8_t compressor_name[32]{};
  uint16_t depth;
  int16_t pre_defined = -1;
};
// A new row starts wherever the element size changes. The rows add up to 28 + 12 + 2 + 32 + 4 = 78
// bytes; padding that the compiler puts behind the last member is not packed.
constexpr FieldRow visual_entry_layout[] = {
    VEMO_FIELDS(VisualEntry, reserved0, height), VEMO_FIELDS(VisualEntry, resolution, reserved2),
    VEMO_FIELD(VisualEntry, frame_count), VEMO_FIELD(VisualEntry, compressor_name),
    VEMO_FIELDS(VisualEntry, depth, pre_defined)};

// ISO/IEC 14496-1, 7.2.6.6.
struct DecoderConfigFields {
  uint8_t object_type;
  uint32_t stream_type_and_buffer_size;
  uint32_t max_bitrate;
  uint32_t average_bitrate;
};
// The split after the first member leaves out the padding that aligns the 32-bit ones: 1 + 3 * 4 =
// 13 bytes are packed.
constexpr FieldRow decoder_config_layout[] = {
    VEMO_FIELD(DecoderConfigFields, object_type),
    VEMO_FIELDS(DecoderConfigFields, stream_type_and_buffer_size, average_bitrate)};

template <typename Fields>
bool append_fields(Vector<uint8_t>& out, Fields fields, zmp4f_rawstruct layout) {
  // `fields` is a copy, so converting it in place leaves the caller's structure alone. Its size is
  // enough for the packed form as long as no two rows overlap.
  std::array<uint8_t, sizeof fields> packed;
  zmp4f_rawstruct_bigend(&fields, layout);
  return out.append({packed.data(), zmp4f_rawstruct_mwrite(packed.data(), &fields, layout)});
}

bool append_bytes(Vector<uint8_t>& out, std::initializer_list<int> bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [&](int byte) { return out.push_back(static_cast<uint8_t>(byte)); });
}

bool append_audio_entry(Vector<uint8_t>& out, const zmp4fms_audio_params& audio) {
  // The field has 16 bits: 48000 is stored as it is, while 96000 becomes 0 instead of being cut to
  // 30464.
  const int32_t rate = audio.sample_rate > UINT16_MAX ? 0 : audio.sample_rate;  // the timescale has it then
  const AudioEntry entry{.channel_count = static_cast<uint16_t>(audio.channels),
                         .sample_size = static_cast<uint16_t>(audio.bits),
                         .sample_rate = static_cast<uint16_t>(rate)};
  return append_fields(out, entry, audio_entry_layout);
}

bool append_visual_entry(Vector<uint8_t>& out, const zmp4fms_video_params& video) {
  const VisualEntry entry{.width = static_cast<uint16_t>(video.width),
                          .height = static_cast<uint16_t>(video.height),
                          .depth = static_cast<uint16_t>(video.depth)};
  return append_fields(out, entry, visual_entry_layout);
}

// A descriptor, with its length in as few groups of seven bits as it needs.
bool mwrite_esds_atom(Vector<uint8_t>& out, descriptor::Tag tag, Bytes payload) {
  constexpr int more_follows = 0x80;
  const auto length = static_cast<int>(payload.size());
  if (!out.push_back(tag)) return false;
  // Leading groups of zero are skipped, but once one group is written all lower ones follow,
  // because `length >> shift` stays nonzero. The cast to a byte drops the bits of higher groups. A
  // length of 300 gives nothing for shifts 21 and 14, then 300 >> 7 = 2 as 0x82, and last 300 &
  // 0x7F = 0x2C. Lengths must stay below 1 << 28.
  for (int shift = 21; shift > 0; shift -= 7) {
    if (length >> shift != 0 && !append_bytes(out, {length >> shift | more_follows})) return false;
  }
  return append_bytes(out, {length & 0x7F}) && out.append(payload);
}

uint8_t object_type_of(zcmn_mt media_type) {
  if (media_type == ZCMN_MT_AAC) return object_type::mpeg4_audio;
  return media_type == ZCMN_MT_MP3 ? object_type::mpeg1_audio : object_type::mpeg4_visual;
}

bool append_esds(Vector<uint8_t>& out, const StreamParams& params, const Bitrates& rates) {
  constexpr uint32_t visual_stream = 0x11;  // streamType, and a reserved bit
  constexpr uint32_t audio_stream = 0x15;
  constexpr uint32_t max_buffer_size = 0xFFFFFF;
  constexpr uint8_t stream_fields[] = {0, 1, 0};  // ES_ID 1, no flags
  constexpr uint8_t predefined_for_mp4[] = {2};

  const uint32_t stream_type = params.is_video() ? visual_stream : audio_stream;
  // The stream type takes the top byte and the buffer size the lower 24 bits, so a larger sample
  // is clamped before it can spill into the type. Type 0x15 and a largest sample of 4096 give
  // 0x15001000.
  const DecoderConfigFields fields{object_type_of(params.media_type),
                                   stream_type << 24 | std::min(rates.largest_sample, max_buffer_size),
                                   rates.maximum, rates.average};
  const Bytes specific_info(params.codec.config.data, params.codec.config.size);
  // Each descriptor's length precedes its payload, so the nested ones are completed in vectors of
  // their own, from the inside out.
  Vector<uint8_t> decoder;
  Vector<uint8_t> stream;
  return append_fields(decoder, fields, decoder_config_layout) &&
         (specific_info.empty() ||
          mwrite_esds_atom(decoder, descriptor::decoder_specific_info, specific_info)) &&
         stream.append(stream_fields) && mwrite_esds_atom(stream, descriptor::decoder_config, decoder) &&
         mwrite_esds_atom(stream, descriptor::sync_layer_config, predefined_for_mp4) &&
         mwrite_esds_atom(out, descriptor::elementary_stream, stream);
}

bool append_parameter_sets(Vector<uint8_t>& out, int reserved_bits, const zmp4fms_parameter_sets& sets) {
  // The count shares its byte with the reserved bits: one set with 0xE0 gives 0xE1. With those
  // bits set, a count above 31 would run into them.
  if (!append_bytes(out, {reserved_bits | sets.count})) return false;
  for (int i = 0; i < sets.count; ++i) {
    const int32_t size = sets.sizes[i];
    // The size goes out as two bytes, high one first, each cut by the cast: 300 becomes 1 and 44.
    // Validation has limited a set to `UINT16_MAX` bytes.
    if (!append_bytes(out, {size >> 8, size}) || !out.append(Bytes(sets.data[i], size))) return false;
  }
  return true;
}

// ISO/IEC 14496-15, 5.3.3.1.
bool append_avcc(Vector<uint8_t>& out, const zmp4fms_avc_config& avc) {
  constexpr int version = 1;
  // The low two bits hold the size of a NAL unit's length less one, so 3 stands for the 32-bit
  // lengths that the track writer stores in the samples.
  constexpr int four_byte_lengths = 0xFF;
  // Skips the NAL unit's header byte, which only works because the start code is already gone.
  // Validation asks for at least 8 bytes including a start code of at most 4, so these 4 bytes
  // exist.
  const Bytes profile_and_level(avc.sequence.data[0] + 1, 3);
  return append_bytes(out, {version}) && out.append(profile_and_level) &&
         append_bytes(out, {four_byte_lengths}) && append_parameter_sets(out, 0xE0, avc.sequence) &&
         append_parameter_sets(out, 0, avc.picture);
}

// The boxes of 3GPP TS 26.244 and 3GPP2 C.S0050 start with a vendor and a decoder version, both left 0.
bool append_3gpp_config(Vector<uint8_t>& out, std::initializer_list<int> rest) {
  return append_bytes(out, {0, 0, 0, 0, 0}) && append_bytes(out, rest);
}

bool zmp4fm_stsd_specbox(Vector<uint8_t>& out, const StreamParams& params, const Bitrates& rates) {
  constexpr int all_modes = 0x81FF;
  constexpr int mode_change_period = 0;
  constexpr int frames_per_sample = 1;
  switch (params.format->configuration_box) {
    case fourcc("esds"): return append_esds(out, params, rates);
    case fourcc("avcC"): return append_avcc(out, params.codec.avc);
    case fourcc("d263"): return append_3gpp_config(out, {params.level, params.profile});
    case fourcc("damr"):
      // The mode set takes two bytes, 0x81 and 0xFF; the second is what the cast leaves of the
      // full value.
      return append_3gpp_config(out, {all_modes >> 8, all_modes, mode_change_period, frames_per_sample});
    default: return append_3gpp_config(out, {frames_per_sample});
  }
}

// Sizes and headers both take the box type from here, so the extra field that `esds` has as a full
// box is counted wherever it is written.
BoxType configuration_box(const SampleDescriptionEntry& entry) {
  const Code code = entry.format->configuration_box;
  return code == fourcc("esds") ? BoxType{code, 0} : BoxType{code};
}

uint64_t payload_size(const SampleDescriptionEntry& entry) {
  // The configuration box lies inside the entry, so it counts with its own header, while the
  // entry's header is left to the callers.
  return entry.fields.size() + box_size(configuration_box(entry), entry.configuration.size());
}

bool write_entry(File& file, const SampleDescriptionEntry& entry) {
  return zmp4fm_atom_header(file, {entry.format->entry}, payload_size(entry)) && file.write(entry.fields) &&
         zmp4fm_atom_header(file, configuration_box(entry), entry.configuration.size()) &&
         file.write(entry.configuration);
}

}  // namespace

bool zmp4fm_stsd_append(SampleDescriptions& list, const StreamParams& params, const Bitrates& rates) {
  SampleDescriptionEntry entry;
  // The format points into a constant table and the vectors own their bytes, so the entry does not
  // depend on `params` afterwards.
  entry.format = params.format;
  const bool has_fields = params.is_video() ? append_visual_entry(entry.fields, params.media.video)
                                            : append_audio_entry(entry.fields, params.media.audio);
  return has_fields && zmp4fm_stsd_specbox(entry.configuration, params, rates) &&
         list.push_back(std::move(entry));
}

uint64_t zmp4fm_stsd_size(const SampleDescriptions& list) {
  // The number of entries comes first, as 32 bits, even when the list is empty.
  uint64_t size = sizeof(uint32_t);
  for (const SampleDescriptionEntry& entry : list) size += zmp4fm_atom_size(payload_size(entry));
  return size;
}

bool zmp4fm_stsd_dump(File& file, const SampleDescriptions& list) {
  return write_big_endian<uint32_t>(file, list.size()) &&
         std::all_of(list.begin(), list.end(), [&](const auto& entry) { return write_entry(file, entry); });
}

}  // namespace vemo::mp4
