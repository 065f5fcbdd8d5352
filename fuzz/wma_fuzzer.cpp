// The input is a WAV file as ffmpeg writes it for a WMA stream: the format, with its codec data, is taken
// from its usual place, and all that follows is packets.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/handle.h"
#include "vemo/media_type.h"
#include "wma/decoder.h"
#include "wma/stand_in/tables.h"

namespace {

using namespace vemo;

constexpr size_t format_offset = 20;
constexpr size_t codec_data_offset = format_offset + 18;
constexpr size_t header_size = codec_data_offset + 18;

// A few bits can stand for a whole frame, so the work is limited by the output.
constexpr int64_t pcm_limit = 192 << 10;

zwmad_initdsc describe(const uint8_t* file, uint8_t choices) {
  const uint8_t* format = file + format_offset;
  const uint8_t* codec_data = file + codec_data_offset;
  zwmad_initdsc descriptor = {};
  descriptor.format_tag = ZCMN_FORMAT_WMA_V1 + (format[0] & 3);
  descriptor.channels = load_le<uint16_t>(format + 2);
  descriptor.sample_rate = load_le<uint32_t>(format + 4);
  descriptor.bytes_per_sec = load_le<uint32_t>(format + 8);
  descriptor.block_align = load_le<uint16_t>(format + 12);
  descriptor.bits_per_sample = load_le<uint16_t>(format + 14);
  descriptor.interleaved = 1;
  if (descriptor.format_tag < ZCMN_FORMAT_WMA_PRO) {
    descriptor.enc_opts =
        load_le<uint16_t>(codec_data + (descriptor.format_tag == ZCMN_FORMAT_WMA_V1 ? 2 : 4));
    return descriptor;
  }
  descriptor.channel_mask = load_le<uint32_t>(codec_data + 2);
  descriptor.adv_opts2 = load_le<uint32_t>(codec_data + 10);
  descriptor.enc_opts = load_le<uint16_t>(codec_data + 14);
  descriptor.adv_opts = load_le<uint16_t>(codec_data + 16);
  descriptor.interleaved = choices & 1;
  descriptor.full_rate = choices >> 1 & 1;
  descriptor.out_channels = (choices >> 2 & 3) % 3;
  descriptor.out_bytes = choices & 0x10 ? 2 + (choices >> 5 & 1) : 0;
  return descriptor;
}

// The lowest bit turns on the tools of Pro for which the library has no codes.
wma::pro::TableSet choose_tables(uint8_t choices) {
  if (!(choices & 1)) return wma::pro::own_tables;
  wma::pro::TableSet tables = test::stand_in_tables();
  tables.switches.frame_aligned_tiling = choices & 0x02;
  tables.switches.whole_band = choices & 0x04;
  tables.switches.plus_skip = choices & 0x08;
  tables.switches.keep_channel_groups = choices & 0x10;
  tables.switches.reconstruction_off = choices & 0x20;
  return tables;
}

// Returns the bytes of PCM.
int64_t decode(zwmad_ctx* decoder, Bytes payload, int64_t limit) {
  static std::vector<uint8_t> room(ZWMAD_MAX_PCM_V3);
  std::vector<uint8_t> bytes(payload.begin(), payload.end());
  zcmn_bs_buf input = {bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0};
  int64_t total = 0;
  while (input.count > 0 && total < limit) {
    zcmn_pcm_buf pcm = {};
    std::ranges::fill(pcm.data, room.data());
    zwmad_dec_stat status = {};
    if (zwmad_decode(decoder, &input, &pcm, &status) != ZWMAD_OK) {
      zwmad_reset(decoder);
    } else if (status.bytes_consumed > input.count || (!status.has_pcm && status.bytes_consumed == 0)) {
      __builtin_trap();
    }
    input.data += status.bytes_consumed;
    input.count -= status.bytes_consumed;
    total += std::max<uint32_t>(pcm.bytes[0], 1024);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < header_size) return 0;
  // Three bytes of the RIFF size choose the output, the size of the payloads and the tables.
  const zwmad_initdsc descriptor = describe(data, data[4]);
  const wma::pro::TableSet tables = choose_tables(data[6]);
  const Scoped<zwmad_ctx, zwmad_delete> decoder(wma::create_decoder(&descriptor, &tables, nullptr));
  if (!decoder) return 0;
  const size_t payload_size = data[5] & 1 ? data[5] : descriptor.block_align;

  const size_t data_chunk = std::string_view(reinterpret_cast<const char*>(data), size).find("data");
  const Bytes packets = Bytes(data, size).subspan(data_chunk < size - 8 ? data_chunk + 8 : header_size);
  // The whole, and then as after a seek to the second packet.
  for (size_t start : {size_t{0}, size_t{descriptor.block_align}}) {
    for (int64_t left = pcm_limit >> (start > 0 ? 2 : 0); start < packets.size() && left > 0;
         start += payload_size) {
      left -=
          decode(decoder.get(), packets.subspan(start, std::min(payload_size, packets.size() - start)), left);
    }
    zwmad_reset(decoder.get());
  }
  return 0;
}
