// program_config_element(), as it occurs in a raw data block and in an ADIF header.
#pragma once

#include <array>
#include <cstdint>

#include "aac/syntax.h"
#include "common/bit_reader.h"

namespace vemo::aac {

struct ProgramConfig {
  enum Profile : uint8_t { main, lc, ssr, ltp };

  struct Element {
    ElementId id;
    uint8_t tag;
  };

  Profile profile;
  uint8_t rate_index;
  uint8_t front_count;
  uint8_t coupling_count;
  uint8_t element_count;
  std::array<Element, 3 * 15 + 3> elements;  // front, side, back, LFE
  bool ends_after_counts;                    // the data held no more than the counts
};

ProgramConfig read_program_config(BitCursor& bits);

}  // namespace vemo::aac
