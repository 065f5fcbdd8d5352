/*
 * Allocates 32-byte aligned blocks on top of malloc and calloc, and frees them through the raw
 * pointer stored just before each block. Such a block must therefore go back through
 * zcmn_mfree_align32, not free. A strided copy and two logarithm wrappers complete the C
 * functions.
 */
#include "common/memory.h"

#include "common/fixed_point.h"

namespace vemo {
namespace {

constexpr size_t alignment = AlignedHeap::alignment;
constexpr size_t overhead = alignment + sizeof(void*);

// Keeps the heap's own pointer in the word before the aligned block.
void* align_block(void* raw) {
  if (!raw) return nullptr;
  // Going back at most 31 bytes from here leaves room for the pointer. With 8-byte pointers, raw
  // 0x1018 gives 0x103F, then 0x1020, exactly 8 bytes past raw.
  auto* block = static_cast<uint8_t*>(raw) + overhead - 1;
  block -= reinterpret_cast<uintptr_t>(block) % alignment;
  std::memcpy(block - sizeof raw, &raw, sizeof raw);
  return block;
}

// Keeps count + overhead from wrapping to a small size.
bool can_allocate(size_t count) { return count <= PTRDIFF_MAX - overhead; }

}  // namespace

void* AlignedHeap::allocate_zeroed(size_t bytes) {
  return can_allocate(bytes) ? align_block(std::calloc(bytes + overhead, 1)) : nullptr;
}

}  // namespace vemo

using namespace vemo;

void* zcmn_malloc_align32(size_t count) {
  return can_allocate(count) ? align_block(std::malloc(count + overhead)) : nullptr;
}

void zcmn_mfree_align32(void* block) {
  if (!block) return;
  void* raw = nullptr;
  std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof raw, sizeof raw);
  std::free(raw);
}

void* zcmn_malloc_fast_align32(size_t count) { return zcmn_malloc_align32(count); }

void zcmn_mfree_fast_align32(void* block) { zcmn_mfree_align32(block); }

void zcmn_blk_mcpy(void* destination, const void* source, int32_t destination_stride, int32_t source_stride,
                   int32_t row_length, int32_t rows) {
  if (!destination || !source || row_length <= 0) return;
  for (ptrdiff_t row = 0; row < rows; ++row) {
    std::memcpy(static_cast<uint8_t*>(destination) + row * destination_stride,
                static_cast<const uint8_t*>(source) + row * source_stride, row_length);
  }
}

int zcmn_floor_log2(uint32_t x) { return floor_log2(x); }

int zcmn_ceil_log2(uint32_t x) { return ceil_log2(x); }
