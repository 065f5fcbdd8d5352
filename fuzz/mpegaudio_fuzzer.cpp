// The MPEG audio decoder: every header in the input starts a frame. The input's size picks the output format.

#include <algorithm>
#include <vector>

#include "common/bytes.h"
#include "common/handle.h"
#include "common/mpeg_header.h"
#include "vemo/mpegaudio.h"

using namespace vemo;

namespace {

// Input and output have exactly the size that the header promises, for the sanitizer to guard.
int decode(zmp123d_ctx* decoder, const zmp123d_cfg& config, MpegHeader header, Bytes frame) {
  std::vector<uint8_t> bytes(frame.begin(), frame.end());
  const size_t plane_size = header.samples_per_frame() * config.sample_bytes;
  std::vector<uint8_t> both(plane_size * (config.channels ? config.channels : header.channels()));
  std::vector<uint8_t> left(plane_size);
  std::vector<uint8_t> right(plane_size);

  const zcmn_bs_buf input = {bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0};
  zcmn_pcm_buf pcm = {{}, {}, {both.data(), left.data(), right.data()}, 0, 0, 0, 0};
  zcmn_dec_stat status = {};
  return zmp123d_decode(decoder, &input, &pcm, &status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int max_frames = 24;
  const auto choice = static_cast<uint32_t>(size);
  const zmp123d_cfg config = {choice % 2, choice % 3, 1 + choice / 2 % 2, 0};
  zmp123_init();
  const Scoped<zmp123d_ctx, zmp123d_delete> decoder(zmp123d_create(&config, nullptr));

  Bytes rest(data, size);
  for (int frames = 0; frames < max_frames && rest.size() >= MpegHeader::size;) {
    const MpegHeader header{load_be<uint32_t>(rest.data())};
    size_t length = 1;
    if (header.is_well_formed()) {
      length = std::clamp<size_t>(header.frame_bytes(), MpegHeader::size, rest.size());
      const bool failed = decode(decoder.get(), config, header, rest.first(length)) != ZMP123D_OK;
      if (++frames % 10 == 0 || (failed && frames % 2 == 0)) zmp123d_reset(decoder.get());
    }
    rest = rest.subspan(length);
  }
  return 0;
}
