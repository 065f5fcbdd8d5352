#include "aac/library.h"

#include "common/handle.h"
#include "vemo/aac.h"

namespace vemo::aac {

std::atomic<uint32_t> zaac_inited = 0;

int zaac_platform_init(uint32_t* platform) {
  store(platform, 0);
  return ZAAC_OK;
}

// The codec runs on the processor alone, so there is no device to release.
void zaac_platform_deinit() {}

}  // namespace vemo::aac

using namespace vemo::aac;

int zaac_init() {
  if (!zaac_inited) {
    zaac_platform_init(nullptr);
    zaac_inited = 1;
  }
  return ZAAC_OK;
}

void zaac_deinit() {
  if (zaac_inited) zaac_platform_deinit();
}
