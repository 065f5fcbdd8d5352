#include "job.h"
#include "vemo/mp3file.h"
#include "vemo/mpegaudio.h"

namespace vemo::tool {

bool decode_mp3(Job& job) {
  constexpr int64_t no_duration_hint = 0;
  constexpr zmp123d_cfg config = {.interleaved = 1, .channels = 0, .sample_bytes = 2, .platform = 0};
  zmp123fd_info info = {};
  zmp123_init();
  const auto reader = own(zmp123fd_create(&job.file, &no_duration_hint, &info, nullptr), zmp123fd_delete);
  const auto decoder = own(zmp123d_create(&config, nullptr), zmp123d_delete);
  if (!reader || !decoder) return false;

  job.for_each_frame([&](auto... arguments) { return zmp123fd_get_frm(reader.get(), arguments...); },
                     [&](zcmn_bs_buf& frame) {
                       zcmn_pcm_buf pcm = job.empty_pcm();
                       zcmn_dec_stat status = {};
                       const int result = zmp123d_decode(decoder.get(), &frame, &pcm, &status);
                       if (!job.take(result, status.has_pcm, pcm)) zmp123d_reset(decoder.get());
                     });
  return true;
}

}  // namespace vemo::tool
