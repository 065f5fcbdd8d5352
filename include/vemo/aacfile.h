/* The reader of bare AAC files: ADTS frames, or an ADIF header with raw data blocks. Times count 100 ns. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"

enum {
  ZAACFD_OK = 0,            /* done */
  ZAACFD_END = 1,           /* no further block, or a seek beyond the last one */
  ZAACFD_NO_MEMORY = -1,    /* an allocation failed */
  ZAACFD_BAD_ARGUMENT = -2, /* a null or foreign handle, a missing argument, or a size that does not fit */
  ZAACFD_INVALID = -3,      /* the file holds no AAC stream, or a block is too long to be delivered */
  ZAACFD_CANNOT_OPEN = -4,  /* the table is null or cannot open the file */
  ZAACFD_FAILED = -6        /* no rate index for the stream's rate, or a damaged ADIF block on a seek */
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

/* Opens the file and stands before its first block; null on failure. `duration_hint` may be null, for
 * ZAACFD_SCAN_ALL. `info` and `error`, unless null, get the description and the result. Bytes between ADTS
 * frames that are no frame or ID3v2 tag are passed over, and after them only frames whose fixed header is
 * the first frame's, but for the private and copy bits, count. An ADTS stream ends where more bytes than 8 of
 * its longest frames hold no frame: what follows is taken as the file's end. */
VEMO_API zaacfd_ctx* zaacfd_create(const zcmn_mfal* table, const int64_t* duration_hint, zaacfd_info* info,
                                   int32_t* error);
/* Null and foreign handles are ignored. */
VEMO_API void zaacfd_delete(zaacfd_ctx* reader);

/* Reads the next raw data block, or the whole payload of an ADTS frame, into `buffer`, which holds
 * `buffer_size` bytes; ZAACFD_MAX_FRAME_BYTES hold any block that is delivered. A longer block, or one longer
 * than the buffer, is passed over without a byte written, and gives ZAACFD_INVALID with its length and times.
 * With a null buffer the block stays the next one and is only described: an ADTS length then includes the
 * CRC, and an ADIF block has no times. An ADIF stream ends at the first block that is damaged or has
 * prediction data. `length`, `start` and `end` may be null. */
VEMO_API int zaacfd_get_frm(zaacfd_ctx* reader, uint8_t* buffer, uint32_t buffer_size, uint32_t* length,
                            int64_t* start, int64_t* end);

/* ADTS: moves to the frame that contains `*target`. Beyond the index, which covers the frames that were read
 * and, at a variable rate, those that were scanned, the position is estimated and `*reached` is the target.
 * ADIF: moves to the first block at or after the target; a damaged block on the way gives ZAACFD_FAILED and
 * the start of the stream. A target beyond the end gives ZAACFD_END, and the next read does too; but where
 * the ADTS index reaches that far (5 s beyond its last entry), the seek stands after the last frame and gives
 * ZAACFD_OK, with `*reached` the stream's end. `reached` may be null; a null `target` gives
 * ZAACFD_BAD_ARGUMENT. */
VEMO_API int zaacfd_seek(zaacfd_ctx* reader, const int64_t* target, int64_t* reached);

/* Writes the stream's AudioSpecificConfig of two bytes. A null `config` of size 0 asks for the length;
 * `length` may be null. */
VEMO_API int zaacfd_get_fmt(zaacfd_ctx* reader, uint8_t* config, uint32_t size, uint32_t* length);

/* The sampling_frequency_index of exactly that rate, or -1. */
VEMO_API int zaacfd_frequency_index(int32_t sample_rate);
