/* The reader of MPEG audio files (layers I to III), with their Xing, Info and VBRI headers and ID3 tags.
 * Times count 100 ns. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/tags.h"

enum {
  ZMP123FD_OK = 0,             /* done */
  ZMP123FD_END = 1,            /* no further frame; from create: the file is empty */
  ZMP123FD_NO_MEMORY = -1,     /* an allocation failed */
  ZMP123FD_BAD_HANDLE = -2,    /* a null or foreign handle, or a missing argument */
  ZMP123FD_NO_FRAME = -3,      /* the file holds no MPEG audio */
  ZMP123FD_CANNOT_OPEN = -4,   /* the table is null or cannot open the file */
  ZMP123FD_FRAME_TOO_LONG = -5 /* the frame is longer than the buffer: it was passed over, not copied */
};

enum { ZMP123FD_FORMAT_TAG = 0x55, ZMP123FD_MAX_FRAME_BYTES = 2048 };

/* The stream as its first frame describes it. */
typedef struct zmp123fd_info {
  int32_t format_tag;      /* ZMP123FD_FORMAT_TAG, for every layer */
  int32_t max_frame_bytes; /* ZMP123FD_MAX_FRAME_BYTES */
  int32_t sample_rate;
  int32_t bits; /* of the decoded audio: 16 */
  int32_t channels;
  int32_t samples_per_frame; /* per channel */
  int32_t seekable;          /* always 1 */
  int32_t bytes_per_second;
  int32_t is_vbr; /* 1 with a Xing or VBRI header */
  int32_t layer;
  int64_t duration;           /* without such a header or an Info header, estimated from the bit rate */
  const zcmn_tag_block* tags; /* null when the file has no ID3 tag */
  int32_t reserved;
} zmp123fd_info;

typedef struct zmp123fd_ctx zmp123fd_ctx;

/* Opens the file and stands before its first audio frame; null on failure. The reader works out the duration
 * itself and ignores the hint. `info` and `error`, unless null, get the description and the result code. */
VEMO_API zmp123fd_ctx* zmp123fd_create(const zcmn_mfal* table, const int64_t* duration_hint,
                                       zmp123fd_info* info, int32_t* error);
/* Ignores null. */
VEMO_API void zmp123fd_delete(zmp123fd_ctx* reader);

/* Reads the next frame, header included, into `buffer`, which holds `buffer_size` bytes;
 * ZMP123FD_MAX_FRAME_BYTES hold any frame. A longer frame is passed over without a byte written, and gives
 * ZMP123FD_FRAME_TOO_LONG with its length and times. With a null buffer the frame is only described, and
 * stays the next one. `length`, `start` and `end` may be null. */
VEMO_API int zmp123fd_get_frm(zmp123fd_ctx* reader, uint8_t* buffer, uint32_t buffer_size, uint32_t* length,
                              int64_t* start, int64_t* end);

/* Moves to the last indexed time at or before `*target`. Beyond the index, which comes from the file's table
 * of contents and grows as frames are read, the position is estimated and `*reached` is the target itself. A
 * target beyond the end of the stream gives ZMP123FD_END, and the next read does too, unless the index
 * reaches it: the index reaches 5 s beyond its last entry, and there the seek moves to that entry. `reached`
 * may be null; a null `target` gives ZMP123FD_BAD_HANDLE. */
VEMO_API int zmp123fd_seek(zmp123fd_ctx* reader, const int64_t* target, int64_t* reached);
