/* The reader of bare AAC files: ADTS frames, or an ADIF header with raw data blocks. Times count 100 ns. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"

enum {
  ZAACFD_OK = 0,
  ZAACFD_END = 1,
  ZAACFD_NO_MEMORY = -1,
  ZAACFD_BAD_ARGUMENT = -2,
  ZAACFD_INVALID = -3, /* the file holds no AAC stream, or a block is too long to be delivered */
  ZAACFD_CANNOT_OPEN = -4,
  ZAACFD_FAILED = -6
};

enum { ZAACFD_FORMAT_TAG = 0xFF, ZAACFD_MAX_FRAME_BYTES = 4608 };

/* zaacfd_info.stream_type. */
enum { ZAACFD_ADIF = 0, ZAACFD_ADTS = 1 };

/* Duration hints for an ADTS file; any other value is taken as its duration. */
enum {
  ZAACFD_SCAN_ALL = 0,   /* walk over every frame */
  ZAACFD_SCAN_START = -1 /* at a variable rate, extrapolate from the first 10,000 frames */
};

/* The stream as its first frame, or its ADIF header, describes it. */
typedef struct zaacfd_info {
  int32_t format_tag; /* ZAACFD_FORMAT_TAG */
  int32_t stream_type;
  int32_t max_frame_bytes; /* ZAACFD_MAX_FRAME_BYTES */
  int32_t sample_rate;     /* of the core */
  int32_t bits;            /* of the decoded audio: 16 */
  int32_t channels;        /* ADTS: the channel configuration. ADIF: the front elements, so 1 for stereo */
  int32_t seekable;        /* always 1 */
  int32_t bytes_per_second;
  int32_t is_vbr;
  int32_t reserved;
  int64_t duration; /* ADIF: estimated from the bit rate */
  int32_t spare[2];
} zaacfd_info;

typedef struct zaacfd_ctx zaacfd_ctx;

/* Opens the file and stands before its first block; null on failure. `error`, unless null, gets the result.
 */
VEMO_API zaacfd_ctx* zaacfd_create(const zcmn_mfal* table, const int64_t* duration_hint, zaacfd_info* info,
                                   int32_t* error);
/* Null and foreign handles are ignored. */
VEMO_API void zaacfd_delete(zaacfd_ctx* reader);

/* Reads the next raw data block, or the whole payload of an ADTS frame. `buffer` must hold
 * ZAACFD_MAX_FRAME_BYTES, whatever `buffer_size` says. With a null buffer the block stays the next one and is
 * only described: an ADTS length then includes the CRC, and an ADIF block has no times. An ADIF stream ends
 * at the first block that is damaged or has prediction data. */
VEMO_API int zaacfd_get_frm(zaacfd_ctx* reader, uint8_t* buffer, uint32_t buffer_size, uint32_t* length,
                            int64_t* start, int64_t* end);

/* ADTS: moves to the frame that contains `*target`. Beyond the index, which covers the frames that were read
 * and, at a variable rate, those that were scanned, the position is estimated and `*reached` is the target.
 * ADIF: moves to the first block at or after the target; a damaged block on the way gives ZAACFD_FAILED and
 * the start of the stream. */
VEMO_API int zaacfd_seek(zaacfd_ctx* reader, const int64_t* target, int64_t* reached);

/* Writes the stream's AudioSpecificConfig of two bytes. A null `config` of size 0 asks for the length. */
VEMO_API int zaacfd_get_fmt(zaacfd_ctx* reader, uint8_t* config, uint32_t size, uint32_t* length);

/* The sampling_frequency_index of exactly that rate, or -1. */
VEMO_API int zaacfd_frequency_index(int32_t sample_rate);
