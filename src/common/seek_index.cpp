/*
 * Appends entries to the tail block, and finds them by walking the chain and bisecting one block.
 * create() must succeed before any other use of the chain, and times must be added in ascending
 * order.
 */
#include "common/seek_index.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vemo {

// Block by block, or a long chain would be freed by deep recursion.
SeekIndex::~SeekIndex() {
  while (first_) first_ = std::move(first_->next);
}

bool SeekIndex::create() {
  first_ = make_owned<zcmn_idx_blk>();
  last_ = first_.get();
  return last_ != nullptr;
}

bool SeekIndex::add(int64_t time, int64_t position) {
  if (last_->count == zcmn_idx_blk::capacity) {
    last_->next = make_owned<zcmn_idx_blk>();
    if (!last_->next) return false;
    last_ = last_->next.get();
  }
  last_->key[last_->count] = time;
  last_->position[last_->count++] = position;
  next_time_ = saturating_add(next_time_, interval);
  return true;
}

SeekIndex::Entry SeekIndex::find(int64_t time) const {
  const zcmn_idx_blk* block = first_.get();
  while (block->next && time >= block->next->key[0]) block = block->next.get();
  const int64_t* keys = block->key.data();
  // upper_bound gives the first later key, so the entry wanted is one before it: for keys 0, 50,
  // 100 and time 70, index 1.
  const ptrdiff_t index =
      std::max<ptrdiff_t>(std::upper_bound(keys, keys + block->count, time) - keys - 1, 0);
  return {keys[index], block->position[index]};
}

}  // namespace vemo
