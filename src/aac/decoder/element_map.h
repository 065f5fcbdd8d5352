#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/decoder/program_config.h"
#include "aac/decoder/records.h"

namespace vemo::aac {

// The slot that gives each output channel, in output order: centre, left, right, left and right surround, LFE
// for the elements of a 5.1 stream. A hand-made map can name slots that do not exist.
using ChannelMap = std::array<uint8_t, max_slots>;
inline constexpr ChannelMap slot_order = {0, 1, 2, 3, 4, 5};

// Which slot each channel element of the stream has, and which channels of the output its slots give. The
// first block, or a program configuration, tells; the later blocks must keep to it. Slots follow the order of
// the elements, so that each element keeps its overlap, history and SBR state from the first block on; the
// tags decide only the order of the output.
class ElementMap {
 public:
  // The slot of the block's `index`th channel element, which follows `channels` channels, or ZAAC_MALFORMED.
  // While the stream's elements are not known yet, this records it.
  int zaacd_get_ch_num(ElementId id, int tag, int index, int channels);
  // The slot of the first element of that id and tag, for an element that must be known already.
  int find(ElementId id, int tag) const;
  // After the last of a block's `count` channel elements.
  void end_block(int count);

  // `config` has at most max_slots elements.
  void adopt(const ProgramConfig& config);
  // After a program configuration that was refused.
  void drop_program() { has_program_ = false; }

  // The first call, for the first block that is decoded, fixes the elements and the map.
  const ChannelMap& channel_map();

  // What every block must have: the count of the first block or of the latest program configuration.
  int channel_count = 0;

 private:
  struct Element {
    ElementId id;
    uint8_t tag;
    uint8_t slot;

    int channels() const { return id == ElementId::cpe ? 2 : 1; }
  };

  int claim(ElementId id, int tag);
  static int slot_of(const Element& element);

  std::array<Element, max_slots> elements_{};
  int element_count_ = 0;
  uint32_t claimed_ = 0;  // a bit for each element that the block has had
  bool has_program_ = false;
  bool is_program_order_ = false;  // the elements are those of a program configuration
  bool is_fixed_ = false;
  ChannelMap map_ = slot_order;
};

}  // namespace vemo::aac
