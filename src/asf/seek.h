#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "asf/stream.h"

namespace vemo::asf {

// One call of zwmfds_seek. Every path ends on a key payload, found by the index, by proportion or by
// crawling over the packets' send times. The int results are ZWMF_ codes.
class Seek {
 public:
  // The index entries at which the last seeks ended: that of the stream, and that of the index's owner.
  struct Entries {
    ptrdiff_t& own;
    ptrdiff_t& owners;
  };

  Seek(Stream& stream, Entries entries, int64_t& reached);

  int run(int32_t mode, const int64_t* target);

 private:
  int to_time(int32_t mode, int64_t target);
  int rewind();
  int past_end();
  int key_from(int64_t position);

  int key_from_entry(ptrdiff_t entry);
  int at_or_before(ptrdiff_t entry, int64_t target);
  int closest(ptrdiff_t entry, int64_t target);
  int to_next_key(const int64_t* target);
  int to_previous_key();
  int step(ptrdiff_t from, int direction, ptrdiff_t& current);

  int64_t estimate_position(int64_t target) const;
  int crawl_to_send_time(int64_t target, int64_t& position);
  int zwmfd_seek_crawl(int64_t target);
  int zwmfd_seek_crawl_next(int64_t target);

  Stream& stream_;
  const Description& file_;
  std::span<const zwmfd_idx_entry> index_;
  Entries current_;
  int64_t& reached_;
};

}  // namespace vemo::asf
