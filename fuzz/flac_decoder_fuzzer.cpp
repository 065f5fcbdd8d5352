/*
 * Feeds the input to the decoder as one stream, moving on by what each call consumed. A failed
 * call resets the decoder and the loop carries on, for at most 32 calls. Consuming more than was
 * offered traps.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/handle.h"
#include "vemo/flac.h"

// The input is a stream; its size picks the configuration.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t max_plane_bytes = 65535 * 3;
  // Slot 0 has the room of six planes, the other slots that of one each.
  static std::vector<uint8_t> first_slot(6 * max_plane_bytes);
  static std::vector<std::vector<uint8_t>> other_slots(5, std::vector<uint8_t>(max_plane_bytes));
  zcmn_pcm_buf pcm{};
  pcm.data[0] = first_slot.data();
  for (size_t i = 0; i < other_slots.size(); ++i) pcm.data[i + 1] = other_slots[i].data();

  zflac_init();
  const auto choice = static_cast<uint32_t>(size);
  // The low three bits of the size set one field each: 5 gives {1, 0, 2, 0}.
  const zflacd_cfg config{choice & 1, choice & 2, choice >> 1 & 2, 0};
  const vemo::Scoped<zflacd_ctx, zflacd_delete> decoder(zflacd_create(&config, nullptr));

  zcmn_bs_buf input{const_cast<uint8_t*>(data), choice, 0, 0};
  zflacd_params params;
  zflacd_info(decoder.get(), &input, &params);
  for (int calls = 0; calls < 32 && input.count > 0; ++calls) {
    zflacd_dec_stat status;
    if (zflacd_decode(decoder.get(), &input, &pcm, &status) != ZFLACD_OK) zflacd_reset(decoder.get());
    if (status.bytes_consumed > input.count) __builtin_trap();
    // When nothing was consumed, up to eight bytes are skipped, so that the next call sees other
    // data.
    const uint32_t step = status.bytes_consumed != 0 ? status.bytes_consumed : std::min(input.count, 8U);
    input.data += step;
    input.count -= step;
  }
  return 0;
}
