/* The MP4 writer. Samples go to the file in chunks as they come; the tables stay in memory, and the file is
 * valid only once zmp4fm_delete has written them. Times are in units of 100 ns. One thread at a time uses a
 * writer and its tracks. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"

enum {
  ZMP4FM_OK = 0,          /* done */
  ZMP4FM_BAD_HANDLE = -1, /* not a writer or track of this module; also a null size for zmp4fm_status */
  ZMP4FM_FAILED = -2, /* a missing argument, a time that goes back or lies 2^32 timescale units or more after
                        the last; also any failure of zmp4fm_create */
  ZMP4FM_TOO_LARGE = -4, /* a sample, for its track's chunk buffer */
  ZMP4FM_NO_MEMORY = -5, /* a sample table could not grow; the sample is not stored */
  ZMP4FM_IO_ERROR = -6   /* a chunk could not be written to the file */
};

enum { ZMP4FM_MAX_TRACKS = 8, ZMP4FM_MAX_BRANDS = 8, ZMP4FM_MAX_PARAMETER_SETS = 4 };

/* The two values of `profile` that an AAC track may have. The file does not depend on which. */
enum { ZMP4FMS_AAC_PROFILE_FIRST = 102, ZMP4FMS_AAC_PROFILE_LAST = 103 };

typedef struct zmp4fm_ctx zmp4fm_ctx;
typedef struct zmp4fms_ctx zmp4fms_ctx;

typedef struct zmp4fm_params {
  int32_t has_brands; /* 0 for the brands "isom" and "mp41" */
  /* These are written as they lie in memory. */
  uint32_t major_brand;
  uint32_t minor_version;
  uint32_t compatible_brands[ZMP4FM_MAX_BRANDS];
  int32_t compatible_count;
  int32_t rotation; /* of video tracks: 0, 90, 180 or 270 degrees */
} zmp4fm_params;

typedef struct zmp4fms_audio_params {
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
} zmp4fms_audio_params;

typedef struct zmp4fms_video_params {
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t frame_rate;
} zmp4fms_video_params;

typedef struct zmp4fms_config {
  const uint8_t* data;
  int32_t size;
} zmp4fms_config;

/* At least one set. A start code before a set is left out of the file. */
typedef struct zmp4fms_parameter_sets {
  int32_t count;
  int32_t sizes[ZMP4FM_MAX_PARAMETER_SETS];
  const uint8_t* data[ZMP4FM_MAX_PARAMETER_SETS];
} zmp4fms_parameter_sets;

typedef struct zmp4fms_avc_config {
  zmp4fms_parameter_sets sequence; /* the first has at least 8 bytes */
  zmp4fms_parameter_sets picture;
} zmp4fms_avc_config;

/* The writer copies what the pointers reach. */
typedef struct zmp4fms_params {
  /* ZCMN_MT_AAC, _MP3, _AMR_NB, _AMR_WB, _EVRC, _QCELP, _H263, _H264 or _MPEG4. */
  zcmn_mt media_type;
  int32_t profile;    /* of AAC, H.263 (0 or 3) and H.264 (profile_idc) */
  int32_t level;      /* of H.263 and H.264 */
  int32_t chunk_size; /* in bytes; also the limit for one sample */
  union {             /* every number is at least 1 */
    zmp4fms_audio_params audio;
    zmp4fms_video_params video;
  } media;
  union {
    zmp4fms_config config; /* needed for AAC and MPEG-4 Visual */
    zmp4fms_avc_config avc;
  } codec;
} zmp4fms_params;

/* Creates the table's file, or empties it. Returns null with ZMP4FM_FAILED in `error`, which may be null;
 * also for a null table or `params`. */
VEMO_API zmp4fm_ctx* zmp4fm_create(const zcmn_mfal* table, const zmp4fm_params* params, int32_t* error);
/* Finishes the file, without the tracks that got no sample, and frees the writer and its tracks. */
VEMO_API void zmp4fm_delete(zmp4fm_ctx* writer);
/* An estimate of the size that the file would have if it were finished now. */
VEMO_API int zmp4fm_status(zmp4fm_ctx* writer, uint64_t* size);

/* A further track, or null when there is no room, a parameter is not allowed or there is no memory; also for
 * a null writer or `params`. */
VEMO_API zmp4fms_ctx* zmp4fms_open(zmp4fm_ctx* writer, const zmp4fms_params* params);
/* Does nothing: a track lives as long as its writer. */
VEMO_API void zmp4fms_close(zmp4fms_ctx* track);
/* Appends a sample, which lasts until the next one's `time`; the last sample lasts as long as the one before
 * it, and the durations of the track and the movie include it. Each time is rounded to the nearest unit of
 * the track's timescale on its own, so that the durations add up to the times given. Times must not go back,
 * nor leave a sample 2^32 units or more: such a sample gets ZMP4FM_FAILED. An H.264 sample has a four-byte
 * start code before each NAL unit. `is_key` counts for video only. A sample that fails is not stored, and the
 * track stays usable. A null `time`, or a null `sample` with a size, gives ZMP4FM_FAILED. */
VEMO_API int zmp4fms_put_frm(zmp4fms_ctx* track, const uint8_t* sample, uint32_t size, const uint64_t* time,
                             int32_t is_key);

/* A time in a timescale of `scale` units a second, and in milliseconds; both truncate. */
VEMO_API uint64_t zmp4fm_time_scale(uint64_t time, uint32_t scale);
VEMO_API int32_t zmp4fm_time_to_millisec(int64_t time);
