#include "aac/decoder/element_map.h"

#include <algorithm>
#include <utility>

#include "vemo/aac.h"

namespace vemo::aac {

int ElementMap::zaacd_get_ch_num(ElementId id, int tag, int index, int channels) {
  if (index == 0) claimed_ = 0;
  if (is_fixed_ || has_program_) return claim(id, tag);
  elements_[index] = {id, static_cast<uint8_t>(tag), static_cast<uint8_t>(channels)};
  element_count_ = index + 1;
  is_program_order_ = false;
  return channels;
}

// Elements that share their id and tag take the slots of such elements in turn.
int ElementMap::claim(ElementId id, int tag) {
  for (int i = 0; i < element_count_; ++i) {
    const uint32_t bit = 1U << i;
    if ((claimed_ & bit) != 0 || elements_[i].id != id || elements_[i].tag != tag) continue;
    claimed_ |= bit;
    return slot_of(elements_[i]);
  }
  return ZAAC_MALFORMED;
}

int ElementMap::find(ElementId id, int tag) const {
  for (const Element& element : std::span(elements_).first(element_count_)) {
    if (element.id == id && element.tag == tag) return slot_of(element);
  }
  return ZAAC_MALFORMED;
}

int ElementMap::slot_of(const Element& element) {
  return element.slot + element.channels() <= max_slots ? int{element.slot} : ZAAC_MALFORMED;
}

// Once the map stands, a damaged block that ends early must not cost the stream its later elements.
void ElementMap::end_block(int count) {
  if (!is_fixed_) element_count_ = std::min(element_count_, count);
}

void ElementMap::adopt(const ProgramConfig& config) {
  has_program_ = true;
  is_program_order_ = true;
  element_count_ = config.element_count;
  channel_count = 0;
  for (int i = 0; i < element_count_; ++i) {
    elements_[i] = {config.elements[i].id, config.elements[i].tag, static_cast<uint8_t>(channel_count)};
    channel_count += elements_[i].channels();
  }
}

// Of two neighbouring elements of one kind, the one with the lower tag takes the earlier channels: the other
// order exchanges them (one pass, front to back). A program configuration gives each element its channels
// itself, in the order of its lists, so its tags decide nothing.
const ChannelMap& ElementMap::channel_map() {
  if (std::exchange(is_fixed_, true)) return map_;
  std::array<Element, max_slots> outputs = elements_;  // the first output channel of each element as its slot
  for (int i = 1; i < element_count_ && !is_program_order_; ++i) {
    Element& earlier = outputs[i - 1];
    Element& later = outputs[i];
    if (earlier.id == later.id && earlier.tag > later.tag) std::swap(earlier.slot, later.slot);
  }
  for (int i = 0; i < element_count_; ++i) {
    for (int channel = 0; channel < outputs[i].channels(); ++channel) {
      const int output = outputs[i].slot + channel;
      if (output < max_slots) map_[output] = static_cast<uint8_t>(elements_[i].slot + channel);
    }
  }
  return map_;
}

}  // namespace vemo::aac
