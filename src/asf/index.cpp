#include "asf/index.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "asf/guid.h"
#include "common/handle.h"

namespace vemo::asf {
namespace {

constexpr size_t fixed_fields_size = 32;
constexpr size_t entry_size = 6;

// A Simple Index Object as stored.
struct StoredIndex {
  StoredIndex(ByteReader& body, uint64_t stated_size) {
    body.skip(Guid::size);  // file ID
    interval = clamp_to_signed(body.u64le());
    body.skip(4);  // maximum packet count
    const uint32_t stated_count = body.u32le();
    if (body.ok()) count = std::min<uint64_t>(stated_count, (stated_size - fixed_fields_size) / entry_size);
    entries = body.rest();
  }

  // Fewer than `count` in a file that was cut.
  size_t available() const {
    return static_cast<size_t>(std::min<uint64_t>(count, entries.size() / entry_size));
  }
  uint32_t packet(size_t entry) const { return get_dwle(&entries[entry * entry_size]); }

  int64_t interval = 0;
  uint64_t count = 0;
  Bytes entries;
};

// Entry 0 is always the first packet. It replaces the first stored entry or, with a shift of 1, precedes it.
bool build_index(const StoredIndex& stored, size_t shift, Description& file) {
  Buffer<zwmfd_idx_entry>& index = file.slots[file.index_owner].index;
  if (!index.allocate(std::clamp<uint64_t>(stored.available() + shift, 1, stored.count))) return false;
  index[0] = {file.packets.begin, 0, 0};
  for (size_t i = 1; i < index.size(); ++i) {
    const uint32_t packet = stored.packet(i - shift);
    const int64_t time = rescale(static_cast<int64_t>(i), stored.interval, 1);
    index[i] = {file.packet_offset(packet), file.properties.without_preroll(time), packet};
  }
  return true;
}

// The side file cannot go through the file-access table, which knows one path only.
Buffer<uint8_t> read_side_file(const char* media_path) {
  constexpr std::string_view suffix = ".index";
  char path[ZCMN_MFAL_PATH_SIZE + suffix.size()];
  const int length = std::snprintf(path, sizeof path, "%s%s", media_path, suffix.data());
  if (static_cast<size_t>(length) >= sizeof path) return {};

  const Scoped<std::FILE, std::fclose> file(std::fopen(path, "rb"));
  uint8_t start[ObjectHeader::length];
  if (!file || std::fread(start, sizeof start, 1, file.get()) != 1) return {};
  const ObjectHeader header(start);
  if (!header.guid.is(ZWMF_GUID_SIMPLE_INDEX) || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long file_size = std::ftell(file.get());
  std::rewind(file.get());

  Buffer<uint8_t> object;
  if (!object.allocate(std::min<uint64_t>(header.size, std::max(file_size, 0L))) ||
      std::fread(object.data(), 1, object.size(), file.get()) != object.size()) {
    return {};
  }
  return object;
}

}  // namespace

bool parse_simple_index(ByteReader body, uint64_t stated_size, Description& file) {
  if (stated_size < fixed_fields_size) return true;
  const StoredIndex stored(body, stated_size);
  if (stored.count == 0) return body.ok();
  file.has_index = stored.count >= min_index_entries;
  file.index_starts_late = stored.available() > 0 && stored.packet(0) != 0;
  return build_index(stored, file.has_index && file.index_starts_late ? 1 : 0, file);
}

bool zwmfd_load_sidecar_index(const char* media_path, Description& file) {
  const Buffer<uint8_t> object = read_side_file(media_path);
  if (object.size() < ObjectHeader::length) return false;
  ByteReader body(object.span().subspan(ObjectHeader::length));
  const StoredIndex stored(body, ObjectHeader(object.data()).body_size());
  if (stored.count == 0 || stored.available() < stored.count || stored.packet(0) != 0) return false;
  file.index_starts_late = false;
  file.has_index = build_index(stored, 0, file);
  return file.has_index;
}

ptrdiff_t zwmfd_index_search_timestamp(std::span<const zwmfd_idx_entry> index, int64_t time) {
  ptrdiff_t low = -1;
  for (ptrdiff_t high = std::ssize(index); high - low >= 2;) {
    const ptrdiff_t middle = (low + high) / 2;
    if (index[middle].time >= time) high = middle;
    if (index[middle].time <= time) low = middle;
  }
  return low;
}

}  // namespace vemo::asf
