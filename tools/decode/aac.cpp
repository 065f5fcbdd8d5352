#include "aac_output.h"
#include "job.h"
#include "vemo/aacfile.h"

namespace vemo::tool {

bool decode_aac(Job& job) {
  const int64_t duration_hint = ZAACFD_SCAN_START;
  zaacfd_info info = {};
  const auto reader = own(zaacfd_create(&job.file, &duration_hint, &info, nullptr), zaacfd_delete);
  return reader && decode_aac_blocks(job, info.sample_rate, [&](auto... arguments) {
           return zaacfd_get_frm(reader.get(), arguments...);
         });
}

}  // namespace vemo::tool
