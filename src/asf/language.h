#pragma once

#include <cstdint>

#include "common/bytes.h"

namespace vemo::asf {

// The three-letter code, as zwmfds_aud_info has it, for a UTF-16LE language tag such as "en-us"; "und" when
// its first two letters name no language.
uint32_t language_code(Bytes tag);

}  // namespace vemo::asf
