// A list of elements of one size in a chain of blocks, which grows without moving what it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/memory.h"

namespace vemo::mp4 {

struct zmp4f_mblk {
  // 4096 bytes with 32-bit pointers. Elements are not aligned.
  struct Block {
    Owned<Block> next;
    Block* previous = nullptr;
    uint32_t count = 0;
    std::array<uint8_t, 4084> bytes;
  };

  struct IndexPair {
    const Block* block;
    uint32_t first_key;
  };

  struct Iterator {
    const Block* block = nullptr;
    uint32_t index = 0;
    const void* element = nullptr;
  };

  explicit zmp4f_mblk(uint32_t size_of_element);
  ~zmp4f_mblk();

  uint32_t block_count = 0;
  uint32_t count = 0;
  uint32_t element_size = 0;
  Owned<Block> first;
  Block* last = nullptr;
  Owned<Block> spare;  // reserved, not yet in the chain
  Buffer<IndexPair> index;
};

// Empties the list and gives it an element size.
void zmp4f_mblk_ctor(zmp4f_mblk& list, uint32_t element_size);
// Frees all that the list holds.
void zmp4f_mblk_dtor(zmp4f_mblk& list);

// After this has succeeded, the next zmp4f_mblk_elem_add cannot fail.
[[nodiscard]] bool reserve_element(zmp4f_mblk& list);
// Without memory the list stays as it is.
bool zmp4f_mblk_elem_add(zmp4f_mblk& list, const void* element);

// Each returns the element that the iterator has come to, or null when there is none.
const void* zmp4f_mblk_elem_first(const zmp4f_mblk& list, zmp4f_mblk::Iterator& iterator);
const void* zmp4f_mblk_elem_last(const zmp4f_mblk& list, zmp4f_mblk::Iterator& iterator);
const void* zmp4f_mblk_elem_next(const zmp4f_mblk& list, zmp4f_mblk::Iterator& iterator);
const void* zmp4f_mblk_elem_prev(const zmp4f_mblk& list, zmp4f_mblk::Iterator& iterator);

// Builds the index of a list that is sorted by key, once.
[[nodiscard]] bool zmp4f_mblk_upd_meta(zmp4f_mblk& list, uint32_t (*key_of)(const void* element));
// Where `key` lies against the block of a pair of the list's index: -1, 0 or 1.
int zmp4f_mblk_block_cmp(uint32_t key, const zmp4f_mblk::IndexPair& pair, const zmp4f_mblk& list);
// Without an index, only the first block is searched.
const void* zmp4f_mblk_elem_find(const zmp4f_mblk& list, uint32_t key,
                                 int (*compare)(uint32_t key, const void* element));

inline int64_t zmp4f_mblk_datasize(const zmp4f_mblk& list) { return int64_t{list.count} * list.element_size; }

// Hands the elements, block by block, to write(Bytes), which returns the bytes it took; stops after a short
// write. Returns the number of elements written.
template <typename Write>
uint32_t zmp4f_mblk_dump(const zmp4f_mblk& list, Write write) {
  uint32_t elements = 0;
  for (const zmp4f_mblk::Block* block = list.first.get(); block; block = block->next.get()) {
    const Bytes bytes = Bytes(block->bytes).first(block->count * list.element_size);
    const size_t written = write(bytes);
    elements += written / list.element_size;
    if (written != bytes.size()) break;
  }
  return elements;
}

}  // namespace vemo::mp4
