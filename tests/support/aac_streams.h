// Streams for the tests of the AAC codec, and a decoder that is easy to drive.
#pragma once

#include <string>
#include <vector>

#include "common/handle.h"
#include "support/fixtures.h"
#include "support/pcm.h"
#include "vemo/aac.h"

namespace vemo::test {

using Blocks = std::vector<ByteVector>;

struct AdtsStream {
  uint32_t sample_rate = 0;
  Blocks blocks;
};

// The raw data blocks of an ADTS file without CRCs. ID3v2 tags are stepped over.
AdtsStream read_adts(const std::string& path);

// The other way round, as AAC LC.
ByteVector as_adts(const Blocks& blocks, uint32_t sample_rate, int channel_configuration);

// The header of a variable-rate ADIF file of one single channel element.
ByteVector adif_header(uint32_t sample_rate, int64_t bit_rate);

// Five seconds of pulsing noise and a tone, as ffmpeg encodes them with `options`.
std::string encoded_aac(const std::string& options);

// Interleaved 16-bit PCM of the stream's own channels, without SBR.
inline zaacd_cfg plain_config(uint32_t sample_rate = 44100) {
  return {ZAACD_INTERLEAVED, ZAACD_KEEP_CHANNELS, ZAACD_PCM_16, 0, ZAACD_NO_SBR, sample_rate, 0, 0};
}

class AacDecoder {
 public:
  explicit AacDecoder(const zaacd_cfg& config = plain_config());

  zaacd_ctx* get() { return handle_.get(); }
  int decode(Bytes block);
  // What the latest block left in one entry of the descriptor.
  Samples samples(int entry = 0) const;
  // Entry 0 of all the blocks. A block that fails, fails the test.
  Samples decode_all(const Blocks& blocks);

  zcmn_pcm_buf pcm{};
  zcmn_dec_stat status{};

 private:
  Scoped<zaacd_ctx, zaacd_delete> handle_;
  ByteVector memory_ = ByteVector(size_t{ZCMN_PCM_SLOTS} * ZAACD_MAX_PCM_BYTES);
};

inline zcmn_bs_buf input_of(Bytes block) {
  return {const_cast<uint8_t*>(block.data()), static_cast<uint32_t>(block.size())};
}

}  // namespace vemo::test
