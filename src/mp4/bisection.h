#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo::mp4 {

// The element of a sorted array for which compare(key, element) is 0, or null. `compare` is negative for a
// key that lies before the element.
template <typename Key, typename Compare>
const void* zmp4f_bsearch(const void* base, size_t count, size_t element_size, const Key& key,
                          Compare compare) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const void* element = static_cast<const uint8_t*>(base) + middle * element_size;
    const int order = compare(key, element);
    if (order == 0) return element;
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

}  // namespace vemo::mp4
