// The state of the module as a whole.
#pragma once

#include <atomic>
#include <cstdint>

namespace vemo::aac {

// Set by zaac_init, and never cleared.
extern std::atomic<uint32_t> zaac_inited;

// Stores the platform word that configurations must name, if `platform` is not null.
int zaac_platform_init(uint32_t* platform);
void zaac_platform_deinit();

}  // namespace vemo::aac
