// Driving the AAC encoder from the tests.
#pragma once

#include "support/aac_streams.h"
#include "support/byte_builder.h"
#include "vemo/aac_encoder.h"

namespace vemo::test {

using AacEncoder = Scoped<zaace_ctx, zaace_delete>;

// All of the interleaved samples, and the zeros that flush them.
inline Blocks encode_aac(const zaace_cfg& config, SampleSpan samples) {
  const size_t frame_bytes = 2 * ZAACE_FRAME_SAMPLES * config.channels;
  ByteBuilder pcm;
  for (const int32_t sample : samples) pcm.u16le(sample);
  pcm.fill(frame_bytes + 2 * ZAACE_DELAY_SAMPLES * config.channels - 1);

  const AacEncoder encoder(zaace_create(&config, nullptr));
  ByteVector room(2 * ZAACE_MAX_BYTES_PER_CHANNEL);
  const zcmn_bs_buf output = input_of(room);
  zaace_stat status = {};
  Blocks blocks;
  for (size_t at = 0; at + frame_bytes <= pcm.size(); at += frame_bytes) {
    const zcmn_pcm_buf input = {.data = {&pcm[at]}};
    EXPECT_EQ(zaace_encode(encoder.get(), &input, &output, &status), ZAACE_OK);
    blocks.emplace_back(room.begin(), room.begin() + status.bytes_written);
  }
  return blocks;
}

}  // namespace vemo::test
