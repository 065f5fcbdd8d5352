#pragma once

#include <array>
#include <cstdint>

#include "common/tag_block.h"
#include "ogg/reader/stream.h"

namespace vemo::ogg {

// The streams and the tags of a file.
class Demuxer {
 public:
  // Only the file's first page and a lack of memory can make it fail; a stream that cannot be read is left
  // out.
  int discover(const zcmn_mfal& table, int64_t duration_hint);

  zoggd_file_info info() const;
  // Null when there is no such stream.
  zoggd_strm* stream(int32_t index) const {
    return index >= 0 && index < stream_count_ ? streams_[index].get() : nullptr;
  }

 private:
  // `pages` stands on the stream's first page, and is left anywhere. Any result but ZOGGD_OK leaves the
  // stream out.
  int add_stream(zoggd_ctl& pages, int64_t duration_hint);
  int read_headers(zoggd_strm& stream, zoggd_ctl& pages);

  TagBlock tags_;
  std::array<Owned<zoggd_strm>, ZOGGD_MAX_STREAMS> streams_;
  int32_t stream_count_ = 0;
};

}  // namespace vemo::ogg
