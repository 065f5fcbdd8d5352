/* Bit reader and bit writer over the caller's memory. Widths are 0 to 32 bits. */
#pragma once

#include "vemo/api.h"

typedef struct zcmn_bsr zcmn_bsr;

/* Replaces the cache with up to `bytes` (1 to 4) further bytes. Returns 0, or -1 when none is left. */
typedef int (*zcmn_bsr_refill)(zcmn_bsr* reader, int bytes);

/* Reads the most significant bit first. A read that crosses the end of the buffer gets zeros for the missing
 * bits and leaves `bits_left` negative; from then on zcmn_bsr_read1 gives 0 until zcmn_bsr_read, which gives
 * -1, has emptied the reader. An empty reader gives -1 for both. A null reader is empty, and skips do nothing
 * to it. */
struct zcmn_bsr {
  uint32_t cache;      /* the next bit is bit 31; zeros below the valid bits */
  int32_t bits_left;   /* valid bits of the cache */
  const uint8_t* next; /* the first byte not yet in the cache */
  const uint8_t* last; /* the last byte of the buffer */
  const uint8_t* start;
  int32_t size;
  zcmn_bsr_refill refill;
};

/* A null `refill` stands for zcmn_bsr_flush; a null buffer makes an empty reader. A null reader is ignored.
 */
VEMO_API void zcmn_bsr_init(zcmn_bsr* reader, const uint8_t* buffer, int32_t size, zcmn_bsr_refill refill);
/* The default refill; -1 for a null reader. */
VEMO_API int zcmn_bsr_flush(zcmn_bsr* reader, int bytes);
VEMO_API uint32_t zcmn_bsr_read(zcmn_bsr* reader, int width);
VEMO_API uint32_t zcmn_bsr_read1(zcmn_bsr* reader);
VEMO_API void zcmn_bsr_skip(zcmn_bsr* reader, int width);
/* The next bits without consuming them; zeros beyond the end. */
VEMO_API uint32_t zcmn_bsr_peek(zcmn_bsr* reader, int width);
/* A skip, then a peek; 0 when the skip finds no data. */
VEMO_API uint32_t zcmn_bsr_skip_peek(zcmn_bsr* reader, int skipped, int peeked);
VEMO_API void zcmn_bsr_skip_to_align8(zcmn_bsr* reader);
/* The number of leading zero bits; 32 for 0. */
VEMO_API int zcmn_bsr_clz_in_code(uint32_t code);

/* The twin that reads the least significant bit first: pass zcmn_bsr_le_flush to zcmn_bsr_init. Its next bit
 * is bit 0 of the cache. */
VEMO_API int zcmn_bsr_le_flush(zcmn_bsr* reader, int bytes);
VEMO_API uint32_t zcmn_bsr_le_read(zcmn_bsr* reader, int width);
/* Drops bits that are in the cache. */
VEMO_API void zcmn_bsr_le_skip(zcmn_bsr* reader, int width);
VEMO_API void zcmn_bsr_le_skip_to_align8(zcmn_bsr* reader);

typedef struct zcmn_bsw zcmn_bsw;

/* Called for each completed byte while `current` still points to it. */
typedef void (*zcmn_bsw_callback)(zcmn_bsw* writer);

/* Writes the most significant bit first. An incomplete byte holds its bits in its low positions, so a stream
 * must end on a byte boundary. */
struct zcmn_bsw {
  uint8_t* current;
  int32_t free_bits; /* of the current byte, 8 to 1 */
  uint8_t* last;
  uint8_t* start;
  int32_t size;
  zcmn_bsw_callback on_byte;
};

/* `on_byte` may be null. A null buffer makes a full writer; a null writer is ignored. */
VEMO_API void zcmn_bsw_init(zcmn_bsw* writer, uint8_t* buffer, int32_t size, zcmn_bsw_callback on_byte);
/* Append bit 0 of `bit`, or the low `width` bits of `value`. Return 0, or -1 when the buffer is full or the
 * writer is null. */
VEMO_API int zcmn_bsw_write1(zcmn_bsw* writer, uint32_t bit);
VEMO_API int zcmn_bsw_write(zcmn_bsw* writer, uint32_t value, int width);
