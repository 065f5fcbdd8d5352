// The header objects that hold tags. Each parser takes the object's body, and returns false when that is
// malformed or memory runs out.
#pragma once

#include "asf/description.h"
#include "common/bytes.h"

namespace vemo::asf {

bool parse_content_description(ByteReader body, Tags& tags);
bool parse_extended_content_description(ByteReader body, Tags& tags);
bool zwmfd_parse_metadata(ByteReader body, Tags& tags);
bool zwmfd_parse_metadata_lib(ByteReader body, Tags& tags);

}  // namespace vemo::asf
