/* FLAC (RFC 9639): a reader that cuts a native file into frames, and a decoder that turns one frame into PCM.
 * Times are counts of 100 ns. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"
#include "vemo/tags.h"

/* --- The reader --- */

typedef struct zflacfd_ctx zflacfd_ctx;

enum {
  ZFLACFD_OK = 0,          /* done */
  ZFLACFD_END = 1,         /* no further frame, or a search that its stop check ended */
  ZFLACFD_BAD_HANDLE = -1, /* or a missing argument */
  ZFLACFD_NO_MEMORY = -2,  /* an allocation failed */
  ZFLACFD_MALFORMED =
      -3, /* no usable STREAMINFO, or no frame; the frames of 32-bit files are not recognised */
  ZFLACFD_CANNOT_OPEN = -4,         /* the file could not be opened */
  ZFLACFD_NOT_FLAC = -5,            /* no "fLaC" marker, behind an ID3v2 tag or none */
  ZFLACFD_VARIABLE_BLOCK_SIZE = -6, /* such streams are not read */
  ZFLACFD_FRAME_TOO_LONG = -7       /* the frame was passed over */
};

/* The marker "fLaC" and a STREAMINFO block. */
enum { ZFLAC_STREAM_HEADER_SIZE = 42 };

typedef struct zflacfd_info {
  uint32_t format;        /* ZCMN_FORMAT_FLAC */
  int32_t max_frame_size; /* in bytes; a generous bound when the file does not state it */
  int32_t sample_rate;
  uint32_t bits;
  uint32_t channels;
  uint32_t seekable; /* always 1 */
  int32_t bytes_per_second;
  uint64_t total_samples; /* per channel; 0 when unknown */
  uint32_t min_block_size;
  uint32_t max_block_size;
  uint32_t min_frame_size;
  int64_t duration;
  const zcmn_tag_block* tags; /* null when the file has neither comments nor pictures */
} zflacfd_info;

/* Reads the metadata, fills `info` and stands on the first frame. A `duration_hint` other than null or 0 is
 * taken as the duration. `info` and `error` may be null; a null table gives ZFLACFD_BAD_HANDLE.
 *
 * No stream has a stretch without a frame of more than about four of its longest frames (its largest block
 * stored verbatim, or the maximum that STREAMINFO states if that is more); where a search meets one, the rest
 * of the file is taken as its end, as the zeros at the end of an unfinished download would be. */
VEMO_API zflacfd_ctx* zflacfd_create(const zcmn_mfal* table, const int64_t* duration_hint, zflacfd_info* info,
                                     int32_t* error);
VEMO_API void zflacfd_delete(zflacfd_ctx* reader);

/* Delivers the next frame. One that is longer than the buffer or than the file's stated maximum is passed
 * over, with ZFLACFD_FRAME_TOO_LONG. Without a buffer the frame is only described, and stays the next one.
 * `length`, `start` and `end` may be null. */
VEMO_API int zflacfd_get_frm(zflacfd_ctx* reader, uint8_t* buffer, uint32_t size, uint32_t* length,
                             int64_t* start, int64_t* end);

/* Moves to the frame that holds `target` or to one beside it, and tells that frame's start. A target beyond
 * the last frame lands on the last frame, with ZFLACFD_OK. Both pointers are needed: null gives
 * ZFLACFD_BAD_HANDLE. */
VEMO_API int zflacfd_seek(zflacfd_ctx* reader, const int64_t* target, int64_t* reached);
/* Lets `stop` end the searches of later seeks and reads early: a seek then gives ZFLACFD_END, and a read
 * reports the end. The record is copied; null removes it. */
VEMO_API int zflacfd_set_stop(zflacfd_ctx* reader, const zcmn_stop* stop);

/* What create reported. `info` may be null. */
VEMO_API int zflacfd_get_info(zflacfd_ctx* reader, zflacfd_info* info);

/* The size of the stream header and, unless `header` is null, its bytes. A decoder needs them only for frames
 * that leave their rate or sample size to STREAMINFO, and must be given them in a call of their own. `size`
 * may be null. */
VEMO_API int zflacfd_get_fmt(zflacfd_ctx* reader, uint8_t* header, uint32_t* size);

/* --- The decoder --- */

typedef struct zflacd_ctx zflacd_ctx;

enum {
  ZFLACD_OK = 0,           /* done; finding no frame counts as done too */
  ZFLACD_NO_MEMORY = -2,   /* an allocation failed */
  ZFLACD_UNSUPPORTED = -3, /* the configuration */
  ZFLACD_BAD_HANDLE = -4,  /* not a decoder that zflacd_create made */
  ZFLACD_INVALID = -5,     /* no input, or a field that is invalid or needs a STREAMINFO that was not given */
  ZFLACD_NO_SYNC = -6, /* zflacd_info found no frame header; zflacd_decode reports no frame as ZFLACD_OK */
  ZFLACD_NOT_INITIALISED = -8, /* zflac_init has not been called */
  ZFLACD_CUT_SHORT = -9,       /* the input ends inside a header, block or frame */
  ZFLACD_BAD_CRC = -10         /* of the frame header; that of the whole frame is not checked */
};

/* The layouts that exist; with any other, a frame is decoded but no samples and no counts are written.
 *
 *   stream's channels   interleaved                           planar
 *   1                   1 (as in the stream) or 2 channels    1 channel, at the stream's width
 *   2                   2 channels                            2 channels, at the stream's width
 *   6                   6 channels, or 2 of 16 bits           6 channels, or 2 at the stream's width
 *
 * The stream's width takes whole bytes, for 8 to 24 bits; for six interleaved channels it must be 8, 16
 * or 24. Two channels of six are a down-mix at 16 and 24 bits, and else the front pair. Planes use slots 0
 * and up. */
typedef struct zflacd_cfg {
  uint32_t interleaved;
  uint32_t channels;     /* 0 as in the stream, 1 or 2 */
  uint32_t sample_bytes; /* 0 as in the stream, 1 (no layout has it) or 2 */
  uint32_t platform;     /* 0 */
} zflacd_cfg;

/* What an input held. */
enum {
  ZFLACD_FOUND_FRAME = 0,
  ZFLACD_FOUND_HEADER = 1,
  ZFLACD_FOUND_HEADER_AND_FRAME = 2,
  ZFLACD_FOUND_NOTHING = 10
};

typedef struct zflacd_dec_stat {
  uint32_t has_pcm; /* 1 for ZFLACD_FOUND_FRAME only */
  uint32_t bytes_consumed;
  uint32_t frame_count;
  uint32_t status;
  uint32_t channels; /* these three are copied from the PCM descriptor */
  uint32_t bits;
  uint32_t sample_rate;
} zflacd_dec_stat;

typedef struct zflacd_params {
  uint32_t status;
  uint32_t channels;
  uint32_t bits;
  uint32_t sample_rate;
} zflacd_params;

/* Call zflac_init before the first decoder is created. It returns 0, and zflac_deinit does not undo it. */
VEMO_API int zflac_init(void);
VEMO_API void zflac_deinit(void);

/* `error` may be null. A null configuration gives ZFLACD_UNSUPPORTED. */
VEMO_API zflacd_ctx* zflacd_create(const zflacd_cfg* config, int32_t* error);
VEMO_API void zflacd_delete(zflacd_ctx* decoder);

/* Takes the metadata with which the input may start, and then, if there is a `pcm`, decodes the first frame
 * it finds. Finding none is no failure. A frame has up to 65,535 samples per channel, for which the caller
 * must have room. A null `input` gives ZFLACD_INVALID; `status` may be null. */
VEMO_API int zflacd_decode(zflacd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm,
                           zflacd_dec_stat* status);

/* Returns 0: frames are independent, so there is nothing to forget. */
VEMO_API int zflacd_reset(zflacd_ctx* decoder);

/* The stream's parameters, from the metadata with which the input starts or else from its first frame header.
 * `decoder` is ignored. A null `input` or `params` gives ZFLACD_INVALID. */
VEMO_API int zflacd_info(zflacd_ctx* decoder, const zcmn_bs_buf* input, zflacd_params* params);
