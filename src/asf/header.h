#pragma once

#include "asf/description.h"
#include "common/file.h"

namespace vemo::asf {

// The size of the Header Object, with which `file` must go on; 0 when it does not.
uint64_t read_header_size(File& file);

// Walks the objects of a file, those of the header and those behind the packets. Returns ZWMF_OK,
// ZWMF_FAILED when the file cannot be opened, or ZWMF_MALFORMED, which includes a lack of memory.
int zwmfd_parse_hdr(const zcmn_mfal& table, Description& description);

}  // namespace vemo::asf
