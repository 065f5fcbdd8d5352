#include "asf/stream_properties.h"

#include <algorithm>

#include "asf/guid.h"
#include "asf/language.h"

namespace vemo::asf {
namespace {

constexpr uint16_t stream_number_mask = 0x7F;
constexpr uint16_t encrypted_flag = 0x8000;

// A protected stream states one of these, and its real format at the end of its codec data.
constexpr uint32_t protected_audio = 0x5052;
constexpr uint32_t protected_video = fourcc("PRDY");

bool store_codec_data(StreamDescription& stream, Bytes data, size_t real_format_size) {
  if (data.empty()) return true;
  if (data.size() < real_format_size) return false;
  if (real_format_size != 0)
    stream.format = static_cast<uint32_t>(little_endian(data.last(real_format_size)));
  return stream.codec_data.assign(data.first(data.size() - real_format_size));
}

// WAVEFORMATEX.
bool parse_audio_format(ByteReader format, StreamDescription& stream) {
  stream.format = format.u16le();
  stream.audio.channels = format.u16le();
  stream.audio.sample_rate = format.u32le();
  stream.audio.bytes_per_second = format.u32le();
  stream.audio.block_align = format.u16le();
  stream.audio.bits = format.u16le();
  const size_t extra_size = format.u16le();
  const Bytes extra = format.bytes(std::min(extra_size, format.remaining()));
  return format.ok() && store_codec_data(stream, extra, stream.format == protected_audio ? 2 : 0);
}

// The picture size, then a BITMAPINFOHEADER.
bool parse_video_format(ByteReader format, StreamDescription& stream) {
  constexpr size_t unused_bitmap_fields = 20;
  stream.video.width = format.u32le();
  stream.video.height = format.u32le();
  format.skip(1 + 2 + 3 * 4 + 2);  // flags, format size; header size, width, height, planes
  stream.video.bit_count = format.u16le();
  stream.format = format.u32le();
  format.skip(std::min(unused_bitmap_fields, format.remaining()));
  return format.ok() && store_codec_data(stream, format.rest(), stream.format == protected_video ? 4 : 0);
}

uint32_t kind_of(const Guid& type) {
  if (type.is(ZWMF_GUID_MEDIA_AUDIO)) return ZCMN_STREAM_AUDIO;
  if (type.is(ZWMF_GUID_MEDIA_VIDEO)) return ZCMN_STREAM_VIDEO;
  if (type.is(ZWMF_GUID_MEDIA_COMMAND)) return ZWMF_STREAM_COMMAND;
  return ZCMN_STREAM_OTHER;
}

// Keeps the first name that is not empty.
bool parse_names(ByteReader& body, int count, ExtendedProperties& properties) {
  constexpr size_t terminator_size = 2;
  for (; count > 0 && body.ok(); --count) {
    body.skip(2);  // language index
    const Bytes name = body.bytes(body.u16le());
    if (name.empty() || properties.name_length != 0) continue;
    if (!properties.name.allocate(name.size() + terminator_size)) return false;
    std::ranges::copy(name, properties.name.begin());
    properties.name_length = static_cast<uint32_t>(name.size());
  }
  return true;
}

uint32_t count_bytes_after_sample_id(ByteReader& body, int system_count) {
  uint32_t bytes = 0;
  for (bool is_after = false; system_count > 0 && body.ok(); --system_count) {
    const Guid system(body);
    const uint16_t data_size = body.u16le();
    body.skip(body.u32le());
    if (is_after) bytes += data_size;
    is_after = is_after || system.is(ZWMF_Payload_Extension_Encryption_SampleID);
  }
  return bytes;
}

int64_t block_duration(const AudioFormat& audio) {
  if (audio.bytes_per_second == 0) return 0;
  const float seconds = static_cast<float>(audio.block_align) / static_cast<float>(audio.bytes_per_second);
  return truncate_to<int64_t>(seconds * static_cast<float>(ticks_per_second));
}

}  // namespace

bool parse_stream_properties(ByteReader body, Description& file) {
  if (file.stream_count == file.slots.size()) return true;
  const size_t slot = file.stream_count++;
  StreamDescription& stream = file.slots[slot];

  stream.kind = kind_of(Guid(body));
  body.skip(Guid::size + 8);  // error correction type, time offset
  const uint32_t format_size = body.u32le();
  const uint32_t error_correction_size = body.u32le();
  const uint16_t flags = body.u16le();
  body.skip(4);
  const ByteReader format = body.take(format_size);
  body.skip(error_correction_size);
  if (!body.ok()) return false;

  stream.number = flags & stream_number_mask;
  if (flags & encrypted_flag) file.protection.has_encrypted_stream = true;
  if (stream.is_audio()) return parse_audio_format(format, stream);
  if (!stream.is_video()) return true;
  file.index_owner = slot;
  return parse_video_format(format, stream);
}

// The object may end with the Stream Properties Object of a stream that older readers are not to see, as one
// of the bit rates of a programme; it takes the next slot, so that the slots keep the order of the header.
bool StreamExtensions::parse_properties(ByteReader body, Description& file) {
  ExtendedProperties properties;
  body.skip(2 * 8);  // start and end time
  properties.bit_rate = body.u32le();
  body.skip(5 * 4);  // the leaky buckets
  properties.max_object_size = body.u32le();
  body.skip(4);  // flags
  properties.stream_number = body.u16le();
  properties.language_index = body.u16le();
  properties.time_per_object = clamp_to_signed(body.u64le());
  const uint16_t name_count = body.u16le();
  const uint16_t system_count = body.u16le();
  if (!parse_names(body, name_count, properties)) return false;
  properties.bytes_after_sample_id = count_bytes_after_sample_id(body, system_count);
  if (!body.ok() || !properties_.push_back(std::move(properties))) return false;
  if (body.remaining() < ObjectHeader::length) return true;
  const ObjectHeader embedded(body.bytes(ObjectHeader::length).data());
  if (!embedded.guid.is(ZWMF_GUID_STRM_PROP)) return true;
  if (!embedded.is_sound()) return false;
  const ByteReader embedded_body = body.take(embedded.body_size());
  return embedded_body.ok() && parse_stream_properties(embedded_body, file);
}

bool StreamExtensions::parse_language_list(ByteReader body) {
  language_count_ = std::min<size_t>(body.u16le(), max_languages);
  for (size_t i = 0; i < language_count_; ++i) languages_[i] = language_code(body.bytes(body.u8()));
  return body.ok();
}

void StreamExtensions::apply_to(Description& file) {
  const std::span<StreamDescription> streams = file.streams();
  for (ExtendedProperties& properties : properties_) {
    const auto stream = std::ranges::find(streams, properties.stream_number, &StreamDescription::number);
    if (stream != streams.end()) stream->extended = std::move(properties);
  }
  for (StreamDescription& stream : streams) {
    if (!stream.is_audio()) continue;
    ExtendedProperties& extended = stream.extended;
    stream.language = languages_[extended.language_index < language_count_ ? extended.language_index : 0];
    if (extended.time_per_object == 0) extended.time_per_object = block_duration(stream.audio);
  }
}

}  // namespace vemo::asf
