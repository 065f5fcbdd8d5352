/* The highlight engine: open a song, start the analysis, poll it, read the result, release it. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"

typedef struct vemo_ctx vemo_ctx;

enum {
  VEMO_OK = 0,             /* success */
  VEMO_NO_MEMORY = -2,     /* an allocation failed */
  VEMO_UNSUPPORTED = -3,   /* the file type, the stream, the configuration or the length of the path */
  VEMO_BAD_HANDLE = -4,    /* a null or foreign context, a null argument, or a null path */
  VEMO_WRONG_STATE = -5,   /* the call does not fit the context's state */
  VEMO_READ_FAILED = -6,   /* the file could not be read, or a decoder failed */
  VEMO_CANNOT_OPEN = -7,   /* the file, or the audio stream in it, cannot be opened */
  VEMO_CODEC_FAILED = -255 /* a decoder could not be set up */
};

enum {
  VEMO_STATE_READY = 1,      /* opened; the analysis has not started */
  VEMO_STATE_EXTRACTING = 2, /* the analysis is running */
  VEMO_STATE_FINISHED = 5,   /* vemo_get_info has the result */
  VEMO_STATE_FAILED = 6      /* the analysis was cancelled, or its thread could not start */
};

/* Every mode but 1 is VEMO_FAST. Mode 1 opens a song above 16 kHz without the means to analyse it. */
enum { VEMO_FAST = 0, VEMO_OPEN_ONLY = 1 };

typedef struct vemo_open_param {
  const char* path; /* at most 511 bytes */
  int32_t mode;
} vemo_open_param;

/* The process-wide configuration: the defaults below until vemo_set_config replaces it, whose magic word the
 * library then fills in. A context keeps the configuration it was opened with. */
typedef struct vemo_cfg {
  uint32_t magic;
  float hop_seconds;    /* between windows; 0.6. At least one sample, at most a window. */
  float window_seconds; /* 1.2. With one decoded frame, a window of 16-bit samples must fit 1 MiB. */
  int32_t reserved0[4];
  /* 4. At least 1, and so few that each segment of the shortest song analysed (just over 60 s) spans four
   * windows, the stretch that the search compares around a moment: at most 12 with the default window. */
  int32_t worker_count;
  int32_t reserved1[8];
} vemo_cfg;

typedef struct vemo_info_rec {
  int64_t start;
  int64_t end;
  uint32_t value;
} vemo_info_rec;

typedef struct vemo_info {
  /* Where the highlight starts. 0 for a song of 60 s or less and for one that could not be read or decoded to
   * its end, 20 when no passage stands out, -1 when no audio was measured at all. */
  int64_t highlight_ms;
  int64_t duration_ms;    /* of what was analysed: at most 480,000 */
  uint32_t record_count;  /* always 0 */
  vemo_info_rec* records; /* the caller's; not written */
} vemo_info;

/* Opens a song and leaves it in VEMO_STATE_READY. Null on failure, with the reason in `error`, which may be
 * null. */
VEMO_API vemo_ctx* vemo_init(const vemo_open_param* param, int32_t* error);

/* The same through the caller's file table, whose path must outlive the context. `param->path` is not used.
 * The routines are called from several threads at once, though never with the same handle. */
VEMO_API vemo_ctx* vemo_open_mfal(const zcmn_mfal* table, const vemo_open_param* param, int32_t* error);

/* VEMO_OK for a ready song of more than 60 s, VEMO_BAD_HANDLE for a null or foreign context, else
 * VEMO_UNSUPPORTED. */
VEMO_API int vemo_is_extractable(vemo_ctx* context);

/* Starts the analysis on threads of its own, once. VEMO_WRONG_STATE unless the song is ready and can be
 * analysed in its mode. */
VEMO_API int vemo_extract(vemo_ctx* context);

/* One of VEMO_STATE_..., or VEMO_BAD_HANDLE. */
VEMO_API int vemo_get_stat(vemo_ctx* context);

/* Fills `info` in VEMO_STATE_FINISHED; VEMO_WRONG_STATE otherwise. With a null `info` it returns the number
 * of records to make room for, which is at least 1. */
VEMO_API int vemo_get_info(vemo_ctx* context, vemo_info* info);

/* Cancels a running analysis, from any thread, and returns when it has stopped. */
VEMO_API int vemo_quit(vemo_ctx* context);

/* Cancels a running analysis and releases the context. No other call on it may be under way. */
VEMO_API int vemo_deinit(vemo_ctx* context);

/* Copy the configuration in and out, at any time. The values are checked by vemo_init. */
VEMO_API void vemo_set_config(vemo_cfg config);
VEMO_API vemo_cfg vemo_get_config(void);

/* Recognises a file by its content. `handle` is open on `table`, at the start of the file, and is left there.
 * The type is a ZCMN_MT_FILE_..., ZCMN_MT_MP1 to ZCMN_MT_MP3 or ZCMN_MT_FLAC. VEMO_READ_FAILED when 16 bytes
 * cannot be read; VEMO_BAD_HANDLE when any argument is null. */
VEMO_API int vemo_get_file_type(const zcmn_mfal* table, void* handle, zcmn_mt* type);

struct zaacfd_ctx;
struct zaacd_ctx;
struct zmp4fds_ctx;

/* Reads the next block of a bare AAC file and returns its output rate, which SBR doubles, or -1, also for a
 * null reader or decoder. */
VEMO_API int vemo_aac_get_hz(struct zaacfd_ctx* reader, struct zaacd_ctx* decoder);
/* The same for the next sample of an MP4 stream. */
VEMO_API int vemo_mp4aac_get_hz(struct zmp4fds_ctx* stream, struct zaacd_ctx* decoder);
