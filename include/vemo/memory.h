/* Aligned allocation, block copy, memory fills and integer logarithms. */
#pragma once

#include "vemo/api.h"

/* At least `count` bytes at a multiple of 32, or null. */
VEMO_API void* zcmn_malloc_align32(size_t count);
/* Frees a block of zcmn_malloc_align32. Null is ignored. */
VEMO_API void zcmn_mfree_align32(void* block);
/* The same pair under a second name. */
VEMO_API void* zcmn_malloc_fast_align32(size_t count);
VEMO_API void zcmn_mfree_fast_align32(void* block);

/* Copies `rows` rows of `row_length` bytes. Strides are in bytes. Does nothing when either pointer is null.
 */
VEMO_API void zcmn_blk_mcpy(void* destination, const void* source, int32_t destination_stride,
                            int32_t source_stride, int32_t row_length, int32_t rows);

/* The smallest k with 2^k >= x, and the index of the highest set bit. Both give -1 for 0. */
VEMO_API int zcmn_ceil_log2(uint32_t x);
VEMO_API int zcmn_floor_log2(uint32_t x);

/* The fills store `pattern` in every group of four bytes, in passes of a fixed size. Bytes after the last
 * whole pass take the pattern's lowest byte. A null destination is ignored. */

/* Passes of 128 bytes until `count` is used up, and at least one: may write beyond `count`. */
VEMO_API void zcmn_mset_x128(void* destination, uint32_t pattern, int32_t count);
/* `count` is a positive multiple of 128. */
VEMO_API void zcmn_mset_x64(void* destination, uint32_t pattern, int32_t count);
/* Passes of 64 bytes, then single bytes. */
VEMO_API void zcmn_mset_x64a(void* destination, uint32_t pattern, int32_t count);
/* `count` is a positive multiple of 32. */
VEMO_API void zcmn_mset_x32(void* destination, uint32_t pattern, int32_t count);
/* Passes of 32 bytes, then single bytes; `count` is at least 32. */
VEMO_API void zcmn_mset_x32ax4(void* destination, uint32_t pattern, int32_t count);
/* Zeroes `words` 32-bit words, a positive multiple of 64. */
VEMO_API void zcmn_mclr_x64(void* destination, int32_t words);
