// What a stream asks of the decoder, as its AudioSpecificConfig tells before the first block (ISO/IEC
// 14496-3, 1.6.2.1), against what the decoder has.
#include <array>

#include "aac/bsac/tables.h"
#include "common/bit_reader.h"
#include "vemo/aac.h"

namespace vemo::aac {
namespace {

// The tools that the streams of an audio object type may use (ISO/IEC 14496-3, 1.5.1.1).
enum Tool : uint32_t {
  general_audio = 1 << 0,  // raw_data_block() of 1,024 lines, with the tools of AAC LC
  long_term_prediction = 1 << 1,
  // AAC Main's backward-adaptive predictor. The block parser reads its flag as that of LTP data, so it cannot
  // tell a block that uses it from one that does not.
  main_prediction = 1 << 2,
  gain_control = 1 << 3,  // SSR's, with its band-split filter bank
  bit_sliced_coding = 1 << 4,
  error_resilience = 1 << 5,  // er_raw_data_block(), whose elements have no ids, and the resilience tools
  scalable_layers = 1 << 6,
  low_delay_filter_bank = 1 << 7,  // frames of 512 or 480 lines
  enhanced_low_delay = 1 << 8,     // ELD's filter bank and its low-delay SBR
  frames_of_960 = 1 << 9,          // frameLengthFlag
  other_coding = 1 << 10,          // speech coders, synthesis, the MPEG audio layers, lossless coding ...
};

// Whether a channel stream carries gain control is a field of its own, so the decoder refuses those blocks
// that do (ZAAC_UNSUPPORTED) and decodes the others of the stream.
constexpr uint32_t refused_by_block = gain_control;

enum ObjectType : uint8_t {
  aac_main = 1,
  aac_lc = 2,
  aac_ssr = 3,
  aac_ltp = 4,
  explicit_sbr = 5,
  aac_scalable = 6,
  er_aac_lc = 17,
  er_aac_ltp = 19,
  er_aac_scalable = 20,
  er_bsac = 22,
  er_aac_ld = 23,
  explicit_ps = 29,
  escape = 31,
  er_aac_eld = 39,
};

constexpr int object_type_count = escape + 1 + 64;

constexpr auto tools_by_type = [] {
  std::array<uint32_t, object_type_count> tools{};
  tools.fill(other_coding);
  tools[aac_main] = general_audio | main_prediction;
  tools[aac_lc] = general_audio;
  tools[aac_ssr] = general_audio | gain_control;
  tools[aac_ltp] = general_audio | long_term_prediction;
  tools[aac_scalable] = general_audio | scalable_layers;
  tools[er_aac_lc] = general_audio | error_resilience;
  tools[er_aac_ltp] = general_audio | error_resilience | long_term_prediction;
  tools[er_aac_scalable] = general_audio | error_resilience | scalable_layers;
  tools[er_bsac] = bit_sliced_coding;
  tools[er_aac_ld] = general_audio | error_resilience | low_delay_filter_bank;
  tools[er_aac_eld] = error_resilience | enhanced_low_delay;  // with an ELDSpecificConfig of its own
  return tools;
}();

uint32_t read_object_type(BitCursor& bits) {
  const uint32_t type = bits.read(5);
  return type == escape ? escape + 1 + bits.read(6) : type;
}

void skip_sampling_frequency(BitCursor& bits) {
  constexpr uint32_t explicit_frequency = 15;
  if (bits.read(4) == explicit_frequency) bits.skip(24);
}

// The decoder's tools, as `config` sets it up. A BSAC configuration takes every frame for ER BSAC.
uint32_t tools_of(const zaacd_cfg* config) {
  if (config && config->bsac) return bsac::built_in_tables() ? uint32_t{bit_sliced_coding} : 0;
  return general_audio | long_term_prediction;
}

}  // namespace
}  // namespace vemo::aac

using namespace vemo;
using namespace vemo::aac;

int zaacd_check_stream(const zaacd_cfg* config, const uint8_t* audio_specific_config, uint32_t size) {
  BitCursor bits(Bytes(audio_specific_config, audio_specific_config ? size : 0));
  uint32_t type = read_object_type(bits);
  skip_sampling_frequency(bits);
  bits.skip(4);  // channelConfiguration
  // SBR and Parametric Stereo signalled first, then the type of the core.
  if (type == explicit_sbr || type == explicit_ps) {
    skip_sampling_frequency(bits);
    type = read_object_type(bits);
    if (type == er_bsac) bits.skip(4);  // extensionChannelConfiguration
  }
  uint32_t needed = tools_by_type[type];
  // GASpecificConfig (ISO/IEC 14496-3, 4.4.1), read up to frameLengthFlag, the last field that decides a
  // tool. A core coder (dependsOnCoreCoder, then its coreCoderDelay) lies only under the layers of the
  // scalable types, which their type refuses; for any other type the flag changes nothing, so a configuration
  // may set it and end before the delay.
  if ((needed & (general_audio | bit_sliced_coding)) && bits.flag()) needed |= frames_of_960;
  if (bits.overrun()) return ZAAC_MALFORMED;
  return (needed & ~(tools_of(config) | refused_by_block)) != 0 ? ZAAC_UNSUPPORTED : ZAAC_OK;
}
