// Decodes the first stream of an Ogg file. The input's length picks the output format.
#include <algorithm>
#include <vector>

#include "support/memory_file.h"
#include "vemo/ogg.h"
#include "vemo/vorbis.h"

namespace {

constexpr int max_packets = 40;

// From a copy of the exact size, so that the sanitizer sees a read beyond it.
int decode(zvorbisd_ctx* decoder, std::vector<uint8_t> packet) {
  // Each slot has room for two channels of three-byte samples, so interleaved output fits in one.
  static uint8_t output[3][2 * 3 * ZVORBISD_MAX_SAMPLES];
  const zcmn_bs_buf input = {packet.data(), static_cast<uint32_t>(packet.size()), 0, 0};
  zcmn_pcm_buf pcm = {};
  // The rows decay to pointers, which fill the first three slots of `pcm`.
  std::ranges::copy(output, pcm.data);
  zcmn_dec_stat status = {};
  const int result = zvorbisd_decode(decoder, &input, &pcm, &status);
  // Checked after failures too; `status` starts zeroed, so a call that leaves it alone passes.
  if (status.bytes_consumed > input.count) __builtin_trap();
  return result;
}

void decode_stream(zoggds_ctx* stream, const zvorbisd_cfg& config) {
  uint32_t length = 0;
  zoggds_get_format(stream, nullptr, &length);
  std::vector<uint8_t> buffer(length);
  zoggds_get_format(stream, buffer.data(), &length);
  zvorbisd_ctx* decoder = zvorbisd_create(&config, nullptr);
  // The stream's format data goes in as the first packet, ahead of the audio. Its result is
  // ignored, so the packets are decoded even when it was refused.
  decode(decoder, buffer);

  buffer.resize(16384);
  for (int i = 0; i < max_packets; ++i) {
    if (zoggds_get_frm(stream, buffer.data(), buffer.size(), &length, nullptr, nullptr) == ZOGGD_END) break;
    // The decode comes first in the condition, so the eighth packet is decoded before its reset.
    // That way even a stream without errors goes on after a reset in mid-stream.
    if (decode(decoder, {buffer.data(), buffer.data() + length}) != ZVORBISD_OK || i == 7) {
      zvorbisd_reset(decoder);
    }
  }
  zvorbisd_delete(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile bytes({data, size});
  const int64_t duration_hint = 1;
  zoggd_file_info info = {};
  zoggd_ctx* file = zoggd_create(bytes.table(), &duration_hint, &info, nullptr);
  if (zoggds_ctx* stream = zoggds_open(file, 0, nullptr)) {
    const auto choice = static_cast<uint32_t>(size);
    // A size of 11 gives {1, 2, 1, 0}.
    decode_stream(stream, {choice % 2, choice % 3, choice / 2 % 4, 0});
    zoggds_close(stream);
  }
  zoggd_delete(file);
  return 0;
}
