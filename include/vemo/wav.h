/* The reader of RIFF/WAVE files. Its times are in units of 100 ns, and always whole seconds. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"

typedef struct zwavd_ctx zwavd_ctx;

enum {
  ZWAVD_OK = 0,          /* done */
  ZWAVD_END = 1,         /* of the samples; also the answer to a bad handle or a missing argument */
  ZWAVD_NOT_WAVE = -3,   /* a RIFF file of another kind */
  ZWAVD_FILE_ERROR = -4, /* the file cannot be opened, read or moved in; also no table */
  ZWAVD_NO_MEMORY = -8   /* the handle could not be allocated */
};

typedef struct zwavd_info {
  zcmn_mt media_type; /* ZCMN_MT_PCM for format tag 1; otherwise left as the caller set it */
  uint32_t magic;
  int32_t reserved;
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int64_t duration;
  int32_t seekable;  /* 1 */
  int32_t byte_rate; /* per second */
} zwavd_info;

/* Opens the file and fills `info` (which may be null) as far as the header goes. The result is null only
 * without memory: after any other failure, reported through `error` (which may be null), the handle must
 * still be deleted. */
VEMO_API zwavd_ctx* zwavd_create(const zcmn_mfal* table, zwavd_info* info, int32_t* error);

/* Null is ignored. */
VEMO_API void zwavd_delete(zwavd_ctx* handle);

/* `info` may be null. */
VEMO_API int zwavd_get_info(zwavd_ctx* handle, zwavd_info* info);

/* Reads up to `size` bytes of samples. The last, short block comes with ZWAVD_END. `length`, `start` and
 * `end` may be null; `buffer` only with a size of 0, and else gives ZWAVD_END. */
VEMO_API int zwavd_get_frm(zwavd_ctx* handle, uint8_t* buffer, int32_t size, uint32_t* length, int64_t* start,
                           int64_t* end);

/* Moves to the whole second at or before `target`, and reports `target` as reached. When that second lies
 * beyond the last sample it stands at the end, reports the time of the end, which reads then give with
 * ZWAVD_END and no bytes, and returns ZWAVD_END. When the file cannot be moved in, it returns
 * ZWAVD_FILE_ERROR and stays where it stood, whose time it reports. `reached` may be null; a null `target`
 * gives ZWAVD_END. */
VEMO_API int zwavd_seek(zwavd_ctx* handle, const int64_t* target, int64_t* reached);
