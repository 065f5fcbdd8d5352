// The three modes of zoggds_seek.
#pragma once

#include <cstdint>

#include "ogg/reader/stream.h"

namespace vemo::ogg {

int seek_to_time(zoggd_strm& stream, int64_t& target, int64_t& reached);
int seek_to_next_key(zoggd_strm& stream, int64_t& reached);
int seek_to_previous_key(zoggd_strm& stream, int64_t& reached);

}  // namespace vemo::ogg
