// Driving the WMA decoder from the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/handle.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/pcm.h"
#include "vemo/media_type.h"
#include "vemo/wma.h"

namespace vemo::test {

using WmaDecoder = Scoped<zwmad_ctx, zwmad_delete>;

struct WmaStream {
  zwmad_initdsc descriptor{};
  std::vector<ByteVector> payloads;

  // The same bytes, cut into payloads of the sizes that `next_size` gives.
  WmaStream recut(const std::function<size_t()>& next_size) const;
};

// The first audio stream of an ASF file, as far as it can be read, with its own channels and width as the
// output.
WmaStream read_wma(const std::string& path);

// 44.1 kHz, the usual speakers, packets of 16 KB.
zwmad_initdsc wma_descriptor(uint32_t format_tag, uint32_t channels, uint32_t bits, uint32_t enc_opts);

// A version-3 stream with one packet for each frame. A frame runs from its header to the end of its last
// subframe; what closes it is added here.
WmaStream v3_stream(const zwmad_initdsc& descriptor, const std::vector<BitBuilder>& frames);

// A version-3 stream as a WAV file, which ffmpeg can decode.
ByteVector as_wav(const WmaStream& stream);

struct DecodedWma {
  Samples samples;  // interleaved
  int channels = 0;
  int bits = 0;
  int sample_rate = 0;
  int result = ZWMAD_OK;  // the first failure, at which decoding stopped
  std::string log;

  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Feeds the payloads as the engine does: a call without samples ends its payload.
DecodedWma decode_wma(zwmad_ctx* decoder, std::span<const ByteVector> payloads);
DecodedWma decode_wma(const WmaStream& stream);

// Expects the same samples, and no complaint, from single bytes and from pieces of random size.
void expect_same_in_pieces(const WmaStream& stream);

}  // namespace vemo::test
