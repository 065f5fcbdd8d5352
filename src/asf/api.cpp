#include <algorithm>
#include <array>
#include <optional>

#include "asf/header.h"
#include "asf/index.h"
#include "asf/seek.h"
#include "asf/stream.h"
#include "common/handle.h"
#include "vemo/asf.h"

using namespace vemo;
using namespace vemo::asf;

struct zwmfds_ctx : Handle<magic_word("WMFS")> {
  zwmfd_ctx* demuxer = nullptr;
  int32_t index = 0;
  ptrdiff_t current_entry = 0;
  std::optional<Stream> reader;  // while the stream is open
};

struct zwmfd_ctx : Handle<magic_word("WMFD")> {
  zcmn_mfal table{};
  Description file;
  std::array<zwmfds_ctx, ZWMF_MAX_STREAMS> streams;
};

namespace {

StreamDescription* find_stream(zwmfd_ctx* demuxer, int32_t index) {
  const bool exists = is_valid(demuxer) && static_cast<size_t>(index) < demuxer->file.stream_count;
  return exists ? &demuxer->file.slots[index] : nullptr;
}

// Runs `action` on the reader of an open stream.
template <typename Action>
int with_reader(zwmfds_ctx* stream, Action action) {
  if (!is_valid(stream)) return ZWMF_BAD_ARGUMENT;
  return stream->reader ? action(*stream->reader) : ZWMF_FAILED;
}

void describe_layout(const Description& file, zwmfd_file_info& info) {
  const auto add = [&info](uint32_t kind, int64_t begin, int64_t end) {
    info.layout[info.layout_count++] = {kind, static_cast<uint64_t>(begin),
                                        static_cast<uint64_t>(std::max(begin, end) - begin)};
  };
  const PacketRange& packets = file.packets;
  const int64_t header_end = packets.begin - PacketRange::object_header_size;
  add(ZWMF_LAYOUT_HEADER, 0, header_end);
  if (packets.begin < packets.end) add(ZWMF_LAYOUT_DATA, header_end, packets.end);
  if (file.has_index) add(ZWMF_LAYOUT_INDEX, packets.end, file.properties.file_size);
}

void describe(const Description& file, zwmfd_file_info& info) {
  info.stream_count = static_cast<int32_t>(file.stream_count);
  info.video_count = file.count_of(ZCMN_STREAM_VIDEO);
  info.audio_count = file.count_of(ZCMN_STREAM_AUDIO);
  std::ranges::transform(file.slots, info.kind, &StreamDescription::kind);
  std::ranges::transform(file.slots, info.format, &StreamDescription::format);
  info.duration = file.properties.duration();
  info.seekable = 1;
  info.tags = file.tags.present ? &file.tags : nullptr;
  info.protection = file.protection.is_protected() ? &file.protection : nullptr;
  describe_layout(file, info);
}

int open_demuxer(zwmfd_ctx* demuxer, const zcmn_mfal* table, zwmfd_file_info* info) {
  if (!table || !info) return ZWMF_BAD_ARGUMENT;
  *info = {};
  if (!demuxer) return ZWMF_NO_MEMORY;
  demuxer->table = *table;
  Description& file = demuxer->file;
  if (zwmfd_parse_hdr(*table, file) != ZWMF_OK || file.stream_count == 0) return ZWMF_MALFORMED;
  describe(file, *info);
  if (file.is_lone_audio()) file.has_index = true;  // time is proportional to position
  return ZWMF_OK;
}

int open_stream(zwmfd_ctx& demuxer, int32_t index) {
  StreamDescription* description = find_stream(&demuxer, index);
  if (!description || demuxer.streams[index].reader) return ZWMF_BAD_ARGUMENT;
  zwmfds_ctx& stream = demuxer.streams[index];
  stream.demuxer = &demuxer;
  stream.index = index;
  stream.current_entry = 0;
  const int result = stream.reader.emplace(demuxer.file, *description).open(demuxer.table);
  if (result != ZWMF_OK) stream.reader.reset();
  return result;
}

uint32_t audio_buffer_size(const StreamDescription& stream) {
  constexpr uint32_t margin = 4096;
  const uint32_t stated = stream.extended.max_object_size;
  return stated != 0 ? stated : (stream.audio.block_align + margin + 7) & ~7U;
}

uint32_t frames_per_second(int64_t time_per_frame) {
  return time_per_frame == 0 ? 0 : (ticks_per_second + time_per_frame / 2) / time_per_frame;
}

// One record for each run of entries that name the same packet.
int list_key_frames(std::span<const zwmfd_idx_entry> index, zwmfd_idx_record* table, uint32_t table_size,
                    uint32_t* bytes, uint32_t* count) {
  uint32_t listed = 0;
  for (size_t i = 0; i < index.size(); ++i) {
    if (i > 0 && index[i].packet == index[i - 1].packet) continue;
    if (table) {
      if (listed == table_size / sizeof *table) return ZWMF_TOO_SMALL;
      table[listed].zero = 0;
      table[listed].time = index[i].time;
    }
    ++listed;
  }
  store(bytes, listed * sizeof *table);
  store(count, listed);
  return ZWMF_OK;
}

}  // namespace

zwmfd_ctx* zwmfd_create(const zcmn_mfal* table, const void* /*reserved*/, zwmfd_file_info* info,
                        int32_t* error) {
  Owned<zwmfd_ctx> demuxer = make_owned<zwmfd_ctx>();
  const int result = open_demuxer(demuxer.get(), table, info);
  return finish_create(std::move(demuxer), result, error);
}

void zwmfd_delete(zwmfd_ctx* demuxer) { delete_handle(demuxer); }

int zwmfd_get_format(zwmfd_ctx* demuxer, int32_t index, uint8_t* data, uint32_t* size) {
  const StreamDescription* stream = find_stream(demuxer, index);
  if (!stream) return ZWMF_BAD_ARGUMENT;
  store(size, stream->codec_data.size());
  if (data) std::ranges::copy(stream->codec_data, data);
  return ZWMF_OK;
}

int zwmfd_get_info_aud(zwmfd_ctx* demuxer, int32_t index, zwmfds_aud_info* info) {
  const StreamDescription* stream = find_stream(demuxer, index);
  if (!stream || !stream->is_audio() || !info) return ZWMF_BAD_ARGUMENT;
  const ExtendedProperties& extended = stream->extended;
  *info = {.index = static_cast<uint32_t>(index),
           .format = stream->format,
           .buffer_size = audio_buffer_size(*stream),
           .sample_rate = stream->audio.sample_rate,
           .bits = stream->audio.bits,
           .channels = stream->audio.channels,
           .bytes_per_second = stream->audio.bytes_per_second,
           .block_align = stream->audio.block_align,
           .duration = demuxer->file.properties.duration(),
           .has_index = demuxer->file.has_index,
           .language = stream->language,
           .name_encoding = extended.name.empty() ? 0 : ZCMN_TEXT_UTF16LE,
           .name_length = extended.name_length,
           .name = extended.name.data()};
  return ZWMF_OK;
}

int zwmfd_get_info_vid(zwmfd_ctx* demuxer, int32_t index, zwmfd_vid_info* info) {
  const StreamDescription* stream = find_stream(demuxer, index);
  if (!stream || !stream->is_video() || !info) return ZWMF_BAD_ARGUMENT;
  *info = {.index = static_cast<uint32_t>(index),
           .format = stream->format,
           .max_object_size = stream->extended.max_object_size,
           .width = stream->video.width,
           .height = stream->video.height,
           .reserved = 0,
           .bit_count = stream->video.bit_count,
           .has_index = demuxer->file.has_index,
           .bytes_per_second = stream->extended.bit_rate / 8,
           .frames_per_second = frames_per_second(stream->extended.time_per_object)};
  return ZWMF_OK;
}

int zwmfd_get_idx_table(zwmfd_ctx* demuxer, int32_t index, zwmfd_idx_record* table, uint32_t table_size,
                        uint32_t* bytes, uint32_t* count) {
  const StreamDescription* description = find_stream(demuxer, index);
  if (!description) return ZWMF_BAD_ARGUMENT;
  if (!description->is_video() || !demuxer->file.has_index) return ZWMF_NO_INDEX;
  int32_t error = ZWMF_OK;
  const Scoped<zwmfds_ctx, zwmfds_close> stream(zwmfds_open(demuxer, index, &error));
  return stream ? zwmfds_get_idx_table(stream.get(), table, table_size, bytes, count) : error;
}

zwmfds_ctx* zwmfds_open(zwmfd_ctx* demuxer, int32_t index, int32_t* error) {
  if (!is_valid(demuxer)) return nullptr;
  const int result = open_stream(*demuxer, index);
  store(error, result);
  return result == ZWMF_OK ? &demuxer->streams[index] : nullptr;
}

void zwmfds_close(zwmfds_ctx* stream) {
  if (is_valid(stream)) stream->reader.reset();
}

int zwmfds_get_format(zwmfds_ctx* stream, uint8_t* data, uint32_t* size) {
  return with_reader(stream,
                     [&](Stream&) { return zwmfd_get_format(stream->demuxer, stream->index, data, size); });
}

int zwmfds_get_info_aud(zwmfds_ctx* stream, zwmfds_aud_info* info) {
  return with_reader(stream,
                     [&](Stream&) { return zwmfd_get_info_aud(stream->demuxer, stream->index, info); });
}

int zwmfds_get_info_vid(zwmfds_ctx* stream, zwmfd_vid_info* info) {
  return with_reader(stream,
                     [&](Stream&) { return zwmfd_get_info_vid(stream->demuxer, stream->index, info); });
}

int zwmfds_get_idx_table(zwmfds_ctx* stream, zwmfd_idx_record* table, uint32_t table_size, uint32_t* bytes,
                         uint32_t* count) {
  return with_reader(stream, [&](Stream& reader) -> int {
    const StreamDescription& video = reader.description();
    if (!video.is_video() || !reader.file().has_index || video.index.size() < min_index_entries) {
      return ZWMF_NO_INDEX;
    }
    return list_key_frames(video.index, table, table_size, bytes, count);
  });
}

int zwmfds_get_frm(zwmfds_ctx* stream, uint8_t* buffer, uint32_t size, uint32_t* length, int64_t* start,
                   int64_t* end, zwmfds_sample_info* sample_info) {
  return with_reader(stream, [&](Stream& reader) -> int {
    if (!length) return ZWMF_BAD_ARGUMENT;
    store(sample_info, zwmfds_sample_info{});
    if (!buffer) return reader.next_length(*length);
    MediaObject object{{buffer, size}, sample_info};
    if (const int result = reader.read(object); result != ZWMF_OK) return result;
    *length = object.length;
    store(start, object.time);
    store(end, saturating_add(object.time, reader.description().extended.time_per_object));
    return ZWMF_OK;
  });
}

int zwmfds_seek(zwmfds_ctx* stream, const int64_t* target, int64_t* reached, int32_t mode) {
  return with_reader(stream, [&](Stream& reader) -> int {
    if (!reached) return ZWMF_BAD_ARGUMENT;
    zwmfds_ctx& index_owner = stream->demuxer->streams[reader.file().index_owner];
    return Seek(reader, {stream->current_entry, index_owner.current_entry}, *reached).run(mode, target);
  });
}
