#include "aac/bsac/tables.h"

namespace vemo::aac::bsac {

// The library does not carry the standard's figures. With any others a real stream would decode to noise, so
// BSAC frames are refused.
const Tables* built_in_tables() { return nullptr; }

}  // namespace vemo::aac::bsac
