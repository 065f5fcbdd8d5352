/*
 * Reads a program configuration in stream order, keeping the fields that its callers check and the
 * list of channel elements. The counts come first and set how many entries follow, so dropping or
 * moving one read would shift all later ones. ends_after_counts is noted between the two parts,
 * before the entries are read.
 */
#include "aac/decoder/program_config.h"

namespace vemo::aac {

ProgramConfig read_program_config(BitCursor& bits) {
  ProgramConfig config{};
  bits.skip(4);  // element_instance_tag
  config.profile = static_cast<ProgramConfig::Profile>(bits.read(2));
  config.rate_index = bits.read(4);
  config.front_count = bits.read(4);
  const uint32_t side_count = bits.read(4);
  const uint32_t back_count = bits.read(4);
  const uint32_t lfe_count = bits.read(2);
  const uint32_t data_count = bits.read(3);
  config.coupling_count = bits.read(4);
  const bool has_mono_mixdown = bits.flag();
  config.ends_after_counts = bits.remaining() <= 0;

  if (has_mono_mixdown) bits.skip(4);
  if (bits.flag()) bits.skip(4);  // stereo mix-down
  if (bits.flag()) bits.skip(3);  // matrix mix-down

  const auto add = [&](ElementId id) {
    // The 4-bit and 2-bit counts allow at most 3 * 15 + 3 = 48 entries, which is the size of the
    // array.
    config.elements[config.element_count++] = {id, static_cast<uint8_t>(bits.read(4))};
  };
  for (uint32_t i = 0; i < config.front_count + side_count + back_count; ++i) {
    add(bits.flag() ? ElementId::cpe : ElementId::sce);
  }
  for (uint32_t i = 0; i < lfe_count; ++i) add(ElementId::lfe);
  bits.skip(4 * data_count + 5 * config.coupling_count);

  bits.align();
  bits.skip(8 * bits.read(8));  // the comment
  return config;
}

}  // namespace vemo::aac
