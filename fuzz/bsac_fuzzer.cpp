// The decoder runs with stand-in tables. The first byte chooses rate and channels; frames follow, each after
// two bytes with its length and whether to reset first.
#include <cstdint>
#include <vector>

#include "aac/decoder/context.h"
#include "common/bytes.h"
#include "support/bsac_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int max_frames = 8;
  // Without this, data[0] would be read from nothing and size - 1 below would wrap around.
  if (size == 0) return 0;
  zaacd_cfg config = {};
  config.layout = ZAACD_INTERLEAVED;
  // The lowest bit chooses the channels and the rest the rate: 5 gives sample_rates[2] and two
  // channels.
  config.sample_rate = vemo::aac::sample_rates[data[0] / 2 % vemo::aac::rate_count];
  config.channels = 1 + data[0] % 2;
  config.bsac = 1;
  zaac_init();
  const vemo::Scoped<zaacd_ctx, zaacd_delete> decoder(zaacd_create(&config, nullptr));
  // The configuration has no field for the tables, so they go straight into the context, before
  // the first decode needs them.
  decoder->bsac.tables = &vemo::test::stand_in_bsac_tables;

  static std::vector<uint8_t> memory(ZAACD_MAX_PCM_BYTES);
  vemo::Bytes rest(data + 1, size - 1);
  for (int count = 0; count < max_frames && rest.size() >= 2; ++count) {
    if (rest[0] & 0x80) zaacd_reset(decoder.get());
    // Of the two bytes, the top bit asks for the reset and the low twelve give the length: 0x8123
    // resets, then takes 291 bytes or what is left.
    const size_t length = std::min<size_t>(vemo::load_be<uint16_t>(rest.data()) & 0xFFF, rest.size() - 2);
    std::vector<uint8_t> frame(rest.begin() + 2, rest.begin() + 2 + length);
    rest = rest.subspan(2 + length);

    const zcmn_bs_buf input = {frame.data(), static_cast<uint32_t>(length), 0, 0};
    zcmn_pcm_buf pcm = {};
    pcm.data[0] = memory.data();
    zcmn_dec_stat status = {};
    if (zaacd_decode(decoder.get(), &input, &pcm, &status) != ZAAC_OK) continue;
    // The count covers all channels together: 2048 for a stereo frame.
    if (status.bytes_consumed > length || pcm.samples[0] != 1024 * config.channels) __builtin_trap();
  }
  return 0;
}
