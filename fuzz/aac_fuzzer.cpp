// The input is ADTS frames, whose headers give only the lengths and the first rate. Its last byte chooses the
// decoder's configuration.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "aac/bands.h"
#include "common/bytes.h"
#include "common/handle.h"
#include "vemo/aac.h"

namespace {

constexpr size_t header_size = 7;

// Reads `choice` as mixed-radix digits, so that each setting varies independently of the others.
// 100 gives SBR and PS (100 % 3 = 1), kept channels (33 % 3 = 0), layout 2, which the header does
// not name (11 % 3), and 24 bits (3 % 4).
zaacd_cfg config_of(uint32_t choice, uint32_t rate_index) {
  constexpr uint32_t sbr_modes[] = {ZAACD_NO_SBR, ZAACD_SBR_AND_PS, ZAACD_SBR_ONLY};
  zaacd_cfg config = {};
  config.sbr_mode = sbr_modes[choice % 3];
  config.channel_mode = choice / 3 % 3;
  config.layout = choice / 9 % 3;
  config.sample_format = choice / 27 % 4;
  config.sample_rate = vemo::aac::sample_rates[rate_index % vemo::aac::rate_count];
  return config;
}

void decode(zaacd_ctx* decoder, std::vector<uint8_t> block, bool asks_first) {
  static std::vector<uint8_t> memory(ZAACD_MAX_PCM_BYTES);
  const zcmn_bs_buf input = {block.data(), static_cast<uint32_t>(block.size()), 0, 0};
  zaacd_stream_info info;
  if (asks_first) zaacd_info(decoder, &input, &info);
  zcmn_pcm_buf pcm = {};
  // All slots share one block, so planar channels overwrite each other; only the sizes are
  // checked, not the samples.
  std::ranges::fill(pcm.data, memory.data());
  zcmn_dec_stat status = {};
  if (zaacd_decode(decoder, &input, &pcm, &status) != ZAAC_OK) return zaacd_reset(decoder);
  if (status.bytes_consumed > block.size() || pcm.bytes[0] > memory.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int max_blocks = 24;
  if (size < header_size) return 0;
  const zaacd_cfg config = config_of(data[size - 1], data[2] >> 2 & 15);
  // The first bytes serve as an AudioSpecificConfig too.
  static_cast<void>(zaacd_check_stream(&config, data, std::min<size_t>(size, 16)));
  zaac_init();
  // A refused configuration needs no check here: with a null handle, zaacd_decode and zaacd_info
  // return ZAAC_BAD_STATE and zaacd_reset does nothing.
  const vemo::Scoped<zaacd_ctx, zaacd_delete> decoder(zaacd_create(&config, nullptr));
  vemo::Bytes rest(data, size);
  for (int count = 0; count < max_blocks && rest.size() >= header_size; ++count) {
    // The 13-bit frame length counts the header too. The lower bound keeps the block's range from
    // being inverted and makes every round advance; the upper one cuts off a frame that claims
    // more than is left.
    const size_t length =
        std::clamp<size_t>(vemo::load_be<uint32_t>(&rest[3]) >> 13 & 0x1FFF, header_size, rest.size());
    const bool private_bit = rest[2] & 2;
    decode(decoder.get(), {rest.begin() + header_size, rest.begin() + length}, private_bit);
    rest = rest.subspan(length);
  }
  return 0;
}
