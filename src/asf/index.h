// The Simple Index: for each interval of time, the packet in which the last key frame starts.
#pragma once

#include <cstdint>
#include <span>

#include "asf/description.h"
#include "common/bytes.h"

namespace vemo::asf {

// An index with fewer entries counts as none.
inline constexpr size_t min_index_entries = 5;

// `body` is what the file has of the object's `stated_size` bytes. False when it ends before its entries or
// memory runs out.
bool parse_simple_index(ByteReader body, uint64_t stated_size, Description& file);

// Takes the index from `media_path` + ".index", if that is a whole Simple Index Object.
bool zwmfd_load_sidecar_index(const char* media_path, Description& file);

// An entry that is at `time`, or else the last one before it; -1 when there is none.
ptrdiff_t zwmfd_index_search_timestamp(std::span<const zwmfd_idx_entry> index, int64_t time);

}  // namespace vemo::asf
