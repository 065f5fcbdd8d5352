/*
 * Opens a bare AAC stream, fetches its configuration and hands both to decode_aac_blocks, which
 * pulls the frames through the same reader.
 */
#include "aac_output.h"
#include "job.h"
#include "vemo/aacfile.h"

namespace vemo::tool {

bool decode_aac(Job& job) {
  const int64_t duration_hint = ZAACFD_SCAN_START;
  zaacfd_info info = {};
  const auto reader = own(zaacfd_create(&job.file, &duration_hint, &info, nullptr), zaacfd_delete);
  if (!reader) return false;
  uint8_t config[2];
  uint32_t length = 0;
  // A length of zero makes decode_aac_blocks skip its check of the configuration.
  if (zaacfd_get_fmt(reader.get(), config, sizeof config, &length) != ZAACFD_OK) length = 0;
  return decode_aac_blocks(job, info.sample_rate, config, length,
                           [&](auto... arguments) { return zaacfd_get_frm(reader.get(), arguments...); });
}

}  // namespace vemo::tool
