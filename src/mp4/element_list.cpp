/*
 * Appends elements of one size to a chain of blocks, walks the chain both ways and finds elements
 * by key. An append goes into the last block; when that is full, the spare block is linked behind
 * it. A search bisects the index of the blocks' first keys, then the block it names, so elements
 * must be added in key order and the index built after the last of them.
 */
#include "mp4/element_list.h"

#include <cstring>

#include "mp4/bisection.h"

namespace vemo::mp4 {
namespace {

using Block = zmp4f_mblk::Block;
using IndexPair = zmp4f_mblk::IndexPair;
using Iterator = zmp4f_mblk::Iterator;

// With elements of 8 bytes a block takes 510: the 510th ends at byte 4080, and a 511th would need
// 4088 of 4084.
bool has_room(const zmp4f_mblk& list) {
  return list.last && (list.last->count + 1) * list.element_size <= list.last->bytes.size();
}

// Needs a spare block, so reserve_element must have succeeded. `link` is bound before `last`
// changes, and the exchange hands the old last block to `previous`.
void link_spare_block(zmp4f_mblk& list) {
  Owned<Block>& link = list.last ? list.last->next : list.first;
  link = std::move(list.spare);
  link->previous = std::exchange(list.last, link.get());
  ++list.block_count;
}

const void* move_to(const zmp4f_mblk& list, Iterator& iterator, const Block* block, uint32_t index) {
  iterator = block ? Iterator{block, index, &block->bytes[index * list.element_size]} : Iterator{};
  return iterator.element;
}

}  // namespace

zmp4f_mblk::zmp4f_mblk(uint32_t size_of_element) { zmp4f_mblk_ctor(*this, size_of_element); }
zmp4f_mblk::~zmp4f_mblk() { zmp4f_mblk_dtor(*this); }

void zmp4f_mblk_ctor(zmp4f_mblk& list, uint32_t element_size) {
  zmp4f_mblk_dtor(list);
  list.element_size = element_size;
}

void zmp4f_mblk_dtor(zmp4f_mblk& list) {
  while (list.first)
    list.first = std::move(list.first->next);  // one by one: a long chain would fill the stack
  // has_room and link_spare_block go by `last`, which must not point at a freed block. The element
  // size stays, so the list can be filled again.
  list.last = nullptr;
  list.spare.reset();
  list.index.reset();
  list.block_count = list.count = 0;
}

bool reserve_element(zmp4f_mblk& list) {
  if (has_room(list)) return true;
  if (!list.spare) list.spare = make_owned<Block>();
  return list.spare != nullptr;
}

bool zmp4f_mblk_elem_add(zmp4f_mblk& list, const void* element) {
  if (!reserve_element(list)) return false;
  if (!has_room(list)) link_spare_block(list);
  std::memcpy(&list.last->bytes[list.last->count++ * list.element_size], element, list.element_size);
  ++list.count;
  return true;
}

const void* zmp4f_mblk_elem_first(const zmp4f_mblk& list, Iterator& iterator) {
  return move_to(list, iterator, list.first.get(), 0);
}

const void* zmp4f_mblk_elem_last(const zmp4f_mblk& list, Iterator& iterator) {
  // A block is linked only by an add that fills its first place, so its count is at least 1.
  return move_to(list, iterator, list.last, list.last ? list.last->count - 1 : 0);
}

const void* zmp4f_mblk_elem_next(const zmp4f_mblk& list, Iterator& iterator) {
  const Block* block = iterator.block;
  if (!block) return nullptr;
  if (iterator.index + 1 < block->count) return move_to(list, iterator, block, iterator.index + 1);
  return move_to(list, iterator, block->next.get(), 0);
}

const void* zmp4f_mblk_elem_prev(const zmp4f_mblk& list, Iterator& iterator) {
  const Block* block = iterator.block;
  if (!block) return nullptr;
  if (iterator.index > 0) return move_to(list, iterator, block, iterator.index - 1);
  // A step past the end empties the iterator, but a step before the first element leaves it where
  // it was.
  return block->previous ? move_to(list, iterator, block->previous, block->previous->count - 1) : nullptr;
}

bool zmp4f_mblk_upd_meta(zmp4f_mblk& list, uint32_t (*key_of)(const void* element)) {
  if (!list.index.empty()) return false;
  if (list.block_count < 2) return true;
  if (!list.index.allocate(list.block_count)) return false;
  const Block* block = list.first.get();
  for (IndexPair& pair : list.index) {
    pair = {block, key_of(block->bytes.data())};
    block = block->next.get();
  }
  return true;
}

int zmp4f_mblk_block_cmp(uint32_t key, const IndexPair& pair, const zmp4f_mblk& list) {
  // With first keys 0, 100 and 250, the key 120 gives 1 against the pair of 0, 0 against that of
  // 100 and -1 against that of 250. `pair` has to lie in list.index, as its neighbour is read.
  if (key < pair.first_key) return -1;
  const IndexPair* next = &pair + 1;
  // The next block's first key is that block's, or its element could be missed.
  return key == pair.first_key || next == list.index.end() || key < next->first_key ? 0 : 1;
}

const void* zmp4f_mblk_elem_find(const zmp4f_mblk& list, uint32_t key,
                                 int (*compare)(uint32_t key, const void* element)) {
  const Block* block = list.first.get();
  if (!list.index.empty()) {
    const auto compare_block = [&](uint32_t sought, const void* pair) {
      return zmp4f_mblk_block_cmp(sought, *static_cast<const IndexPair*>(pair), list);
    };
    const void* pair =
        zmp4f_bsearch(list.index.data(), list.index.size(), sizeof(IndexPair), key, compare_block);
    block = pair ? static_cast<const IndexPair*>(pair)->block : nullptr;
  }
  return block ? zmp4f_bsearch(block->bytes.data(), block->count, list.element_size, key, compare) : nullptr;
}

}  // namespace vemo::mp4
