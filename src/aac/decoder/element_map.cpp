#include "aac/decoder/element_map.h"

#include <algorithm>
#include <utility>

#include "vemo/aac.h"

namespace vemo::aac {

int ElementMap::zaacd_get_ch_num(ElementId id, int tag, int index, int channels) {
  if (map_built_ || has_program_) return find(id, tag);
  elements_[index] = {id, static_cast<uint8_t>(tag), static_cast<uint8_t>(channels)};
  element_count_ = index + 1;
  return channels;
}

int ElementMap::find(ElementId id, int tag) const {
  for (const Element& element : std::span(elements_).first(element_count_)) {
    if (element.id != id || element.tag != tag) continue;
    return element.slot + element.channels() <= max_slots ? int{element.slot} : ZAAC_MALFORMED;
  }
  return ZAAC_MALFORMED;
}

// Once the map stands, a damaged block that ends early must not cost the stream its later elements.
void ElementMap::end_block(int count) {
  if (!map_built_) element_count_ = std::min(element_count_, count);
}

void ElementMap::adopt(const ProgramConfig& config) {
  has_program_ = true;
  element_count_ = config.element_count;
  channel_count = 0;
  for (int i = 0; i < element_count_; ++i) {
    elements_[i] = {config.elements[i].id, config.elements[i].tag, static_cast<uint8_t>(channel_count)};
    channel_count += elements_[i].channels();
  }
}

const ChannelMap& ElementMap::channel_map() {
  if (std::exchange(map_built_, true)) return map_;
  for (int i = 1; i < element_count_; ++i) {
    Element& earlier = elements_[i - 1];
    Element& later = elements_[i];
    if (earlier.id == later.id && earlier.tag > later.tag) std::swap(earlier.slot, later.slot);
  }
  size_t mapped = 0;
  for (const Element& element : std::span(elements_).first(element_count_)) {
    for (int i = 0; i < element.channels() && mapped < map_.size(); ++i) map_[mapped++] = element.slot + i;
  }
  return map_;
}

}  // namespace vemo::aac
