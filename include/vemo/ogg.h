/* The Ogg reader: Vorbis, FLAC, Theora and OGM streams, packet by packet.
 *
 * A demuxer finds the streams of a file; a stream handle reads one of them. Both are used from one thread at
 * a time. Times count 100 ns and come from the granule positions of pages (RFC 3533): a packet starts where
 * the page before the one that completes it ends, and a read ends at the time of the page at which the stream
 * then stands. Of a chained file only the first link is read.
 *
 * Bytes between pages are passed up to the next page whose checksum is right. More than four of the longest
 * pages' worth of bytes without any page end the file, as the zeros at the end of an unfinished download
 * would. A page whose end is followed neither by another page nor by the end of the file, as where a splice
 * cut it short, is taken only if its checksum is right. Where pages of a stream were lost, so is the packet
 * that ran into them, and the first packet after them starts at the time of the page that ends it. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"
#include "vemo/tags.h"

typedef struct zoggd_ctx zoggd_ctx;
typedef struct zoggds_ctx zoggds_ctx;

enum {
  ZOGGD_OK = 0,            /* done */
  ZOGGD_END = 1,           /* the end of the stream */
  ZOGGD_BAD_ARGUMENT = -1, /* also a bad handle or stream index */
  ZOGGD_UNSUPPORTED = -2,  /* a page version, codec or header */
  ZOGGD_NOT_FOUND = -3,    /* no page where one should be, or no key packet */
  ZOGGD_TOO_LONG = -4,     /* the packet is longer than the buffer */
  ZOGGD_NO_MEMORY = -5,    /* an allocation failed */
  ZOGGD_CANNOT_OPEN = -6   /* the file could not be opened */
};

/* The modes of zoggds_seek. */
enum { ZOGGD_SEEK_TIME = 0, ZOGGD_SEEK_NEXT_KEY = 1, ZOGGD_SEEK_PREVIOUS_KEY = 2 };

enum { ZOGGD_MAX_STREAMS = 16 };

typedef struct zoggd_file_info {
  uint32_t stream_kind[ZOGGD_MAX_STREAMS]; /* ZCMN_STREAM_... */
  uint32_t stream_count;
  uint32_t audio_count;
  uint32_t video_count;
  const zcmn_tag_block* tags; /* null when the file has none */
  int64_t duration;           /* of the longest stream */
  uint32_t seekable;          /* always 1 */
} zoggd_file_info;

/* A figure that the stream's header does not give is 0. */
typedef struct zoggds_aud_info {
  uint32_t reserved;
  zcmn_mt media_type;
  uint32_t buffer_size;
  uint32_t sample_rate;
  uint32_t bits;
  uint32_t channels;
  uint32_t parsed; /* 1 once the header has been read */
  uint32_t bytes_per_second;
} zoggds_aud_info;

typedef struct zoggds_vid_info {
  uint32_t reserved;
  zcmn_mt media_type;
  uint32_t buffer_size;
  uint32_t width;
  uint32_t height;
  uint32_t last_page; /* its sequence number; 0 when a duration hint was given */
  uint32_t parsed;
  uint32_t bytes_per_second;
  uint32_t frames_per_second;
} zoggds_vid_info;

/* Finds the streams and fills `info`. A stream that is unknown or damaged is left out, so there may be none.
 * A `*duration_hint` other than 0 is taken as every stream's duration. `error` may be null; a null table,
 * `duration_hint` or `info` gives ZOGGD_BAD_ARGUMENT. */
VEMO_API zoggd_ctx* zoggd_create(const zcmn_mfal* table, const int64_t* duration_hint, zoggd_file_info* info,
                                 int32_t* error);

/* Frees the demuxer with its streams and tags. Close its stream handles first. Null is ignored. */
VEMO_API void zoggd_delete(zoggd_ctx* demuxer);

/* The record that zoggd_create filled. Here and below, a null handle or record gives ZOGGD_BAD_ARGUMENT. */
VEMO_API int zoggd_get_info(const zoggd_ctx* demuxer, zoggd_file_info* info);

/* The description of stream `index`, whose kind is not checked. */
VEMO_API int zoggd_get_info_aud(const zoggd_ctx* demuxer, int32_t index, zoggds_aud_info* info);
VEMO_API int zoggd_get_info_vid(const zoggd_ctx* demuxer, int32_t index, zoggds_vid_info* info);

/* What the stream's decoder needs first: for Vorbis the identification and setup headers, joined; for FLAC
 * the 42-byte head of a native file; otherwise nothing. Sets `*size`, and copies when `buffer` is not null.
 * A null `size` gives ZOGGD_BAD_ARGUMENT. */
VEMO_API int zoggd_get_format(const zoggd_ctx* demuxer, int32_t index, uint8_t* buffer, uint32_t* size);

/* Opens stream `index` at its first data packet. A stream can have one handle at a time: while one is open,
 * another open gives ZOGGD_BAD_ARGUMENT. */
VEMO_API zoggds_ctx* zoggds_open(zoggd_ctx* demuxer, int32_t index, int32_t* error);

/* Null is ignored. */
VEMO_API void zoggds_close(zoggds_ctx* stream);

/* ZOGGD_BAD_ARGUMENT for a stream of the other kind. */
VEMO_API int zoggds_get_info_aud(const zoggds_ctx* stream, zoggds_aud_info* info);
VEMO_API int zoggds_get_info_vid(const zoggds_ctx* stream, zoggds_vid_info* info);

/* As zoggd_get_format. */
VEMO_API int zoggds_get_format(const zoggds_ctx* stream, uint8_t* buffer, uint32_t* size);

/* Reads the next packet; with a null `buffer`, only tells its length, which is needed. `start` and `end`,
 * which may be null,
 * get the times before and after the read; seeks get faster where packets were read with a `start`.
 *
 * The last packet of a stream comes with ZOGGD_END. After ZOGGD_TOO_LONG the buffer holds the packet's head,
 * and the next call reads the next packet. */
VEMO_API int zoggds_get_frm(zoggds_ctx* stream, uint8_t* buffer, uint32_t size, uint32_t* length,
                            int64_t* start, int64_t* end);

/* Moves to a key packet and gives the time at which its audio starts in `*reached`. ZOGGD_SEEK_TIME takes the
 * last one up to the first page that ends at or after `*target`, and lowers a target beyond the index to the
 * duration if it exceeds that, so that a target beyond the end lands on the stream's last page with ZOGGD_OK.
 * The other modes move from where the stream stands, and ignore `target`; ZOGGD_SEEK_NEXT_KEY gives ZOGGD_END
 * beyond the last key packet. A null `reached`, or a null `target` for ZOGGD_SEEK_TIME, gives
 * ZOGGD_BAD_ARGUMENT. */
VEMO_API int zoggds_seek(zoggds_ctx* stream, int64_t* target, int64_t* reached, int32_t mode);

/* Lets `stop` end the searches of later seeks and reads early: they then fail as if the stream ended. The
 * record is copied; null removes it. */
VEMO_API int zoggds_set_stop(zoggds_ctx* stream, const zcmn_stop* stop);
