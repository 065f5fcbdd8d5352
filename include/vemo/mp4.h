/* The MP4 reader: ISO base media files (MP4, M4A, 3GP, QuickTime), and fragmented ones with the brand "piff"
 * or "dash". A demuxer describes the file; each stream opened on it reads one track through file handles of
 * its own.
 *
 * Times are in units of 100 ns. Four-character codes have their first character in the low byte. Each handle
 * is used by one thread at a time. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"
#include "vemo/tags.h"

enum {
  ZMP4FD_OK = 0,      /* done */
  ZMP4FD_END = 1,     /* of the track, or of its key frames in the direction of a seek */
  ZMP4FD_FAILED = -1, /* a bad handle or argument; also a failed read of a plain track without NAL units */
  ZMP4FD_UNSUPPORTED = -2, /* the track cannot do what is asked */
  ZMP4FD_MALFORMED = -3,   /* of a read: a NAL length field with nothing behind it */
  ZMP4FD_NOT_FOUND = -3,   /* of a seek */
  ZMP4FD_TOO_SMALL = -4,   /* the caller's buffer */
  ZMP4FD_NO_MEMORY = -5,   /* an allocation failed */
  ZMP4FD_IO_ERROR = -6     /* also of a read: a plain track's sample table could not be read */
};

enum { ZMP4FD_MAX_TRACKS = 32, ZMP4FD_MAX_LAYOUT_ENTRIES = 16 };

/* A kind of track, beside ZCMN_STREAM_AUDIO and ZCMN_STREAM_VIDEO. */
enum { ZMP4FD_STREAM_TEXT = 3 };

enum { ZMP4FD_BRAND_PLAIN = 0, ZMP4FD_BRAND_PIFF = 1, ZMP4FD_BRAND_DASH = 2 };

enum { ZMP4FD_LAYOUT_MEDIA_DATA = 0, ZMP4FD_LAYOUT_SAMPLE_TABLES = 2 };

enum {
  ZMP4FDS_SEEK_TIME = 0,     /* the key frame at or before the target; for audio, the sample that holds it */
  ZMP4FDS_SEEK_NEXT_KEY = 1, /* after the target or, without one, the current sample */
  ZMP4FDS_SEEK_PREVIOUS_KEY = 2, /* at or before the target or, without one, before the current sample */
  ZMP4FDS_SEEK_NEAREST_KEY = 3   /* only for a track with a sync-sample table */
};

typedef struct zmp4fd_ctx zmp4fd_ctx;
typedef struct zmp4fds_ctx zmp4fds_ctx;

/* A range of the file's bytes. */
typedef struct zmp4fd_layout_entry {
  int32_t kind;
  int32_t reserved;
  uint64_t start;
  uint64_t size;
} zmp4fd_layout_entry;

/* The Protection System Specific Header of PIFF. */
typedef struct zmp4fd_protection_header {
  uint32_t size;
  const uint8_t* data;
  uint16_t present;
  uint8_t system_id[16];
  uint32_t system_data_size; /* the same data again */
  const uint8_t* system_data;
} zmp4fd_protection_header;

/* What the pointers reach belongs to the demuxer. */
typedef struct zmp4fd_file_info {
  int32_t track_count;
  int32_t video_count; /* at most 1: further video tracks are dropped */
  int32_t audio_count; /* at most 16 */
  int32_t text_count;  /* at most 16 */
  int32_t kinds[ZMP4FD_MAX_TRACKS];
  uint32_t formats[ZMP4FD_MAX_TRACKS]; /* four-character codes, or format tags such as ZCMN_FORMAT_AAC */
  int64_t duration;
  int32_t seekable;
  const zmp4fd_protection_header* protection; /* or null */
  int32_t layout_count;
  int32_t reserved;
  zmp4fd_layout_entry layout[ZMP4FD_MAX_LAYOUT_ENTRIES]; /* each track's sample tables, then the media data */
  const zcmn_tag_block* tags;                            /* or null */
  int32_t brand;
} zmp4fd_file_info;

/* The language of a track and the name of its handler. */
typedef struct zmp4fds_label {
  char language[4]; /* ISO 639-2/T with a NUL */
  int32_t name_encoding;
  uint32_t name_length; /* with the NUL */
  const char* name;     /* lives as long as the demuxer */
  uint32_t reserved;
} zmp4fds_label;

typedef struct zmp4fds_aud_info {
  int32_t track;
  uint32_t format;
  uint32_t buffer_size; /* room for any sample, by the file's word; 0 when it does not say */
  int32_t sample_rate;
  int32_t bits;
  int32_t channels;
  int32_t present; /* 1 */
  uint32_t bytes_per_second;
  int32_t object_type; /* of AAC */
  zcmn_mt media_type;
  zmp4fds_label label;
} zmp4fds_aud_info;

typedef struct zmp4fds_vid_info {
  int32_t track;
  uint32_t format;
  uint32_t buffer_size; /* as for audio */
  int32_t width;
  int32_t height;
  uint32_t sample_count; /* 0 in a fragmented file */
  int32_t depth;
  int32_t has_sync_table;
  uint32_t bytes_per_second;
  uint32_t frame_rate; /* whole frames per second over the track's duration, truncated */
  zcmn_mt media_type;
  int32_t rotation; /* 0, 90, 180 or 270 degrees */
} zmp4fds_vid_info;

typedef struct zmp4fds_txt_info {
  int32_t track;
  uint32_t format;
  int32_t present; /* 1 */
  zcmn_mt media_type;
  zmp4fds_label label;
} zmp4fds_txt_info;

/* One key frame. */
typedef struct zmp4fds_idx_entry {
  uint32_t sample;   /* from 0 */
  uint32_t reserved; /* left as it is */
  int64_t time;
} zmp4fds_idx_entry;

/* Reads the boxes of the file and fills `info`. A damaged file gives the tracks found before the damage,
 * which may be none. Returns null with ZMP4FD_IO_ERROR or ZMP4FD_NO_MEMORY in `error`, which may be null, and
 * with ZMP4FD_FAILED for a null table or `info`. */
VEMO_API zmp4fd_ctx* zmp4fd_create(const zcmn_mfal* table, uint32_t unused, zmp4fd_file_info* info,
                                   int32_t* error);
/* Null is ignored. Streams stay usable, but for the names in their infos. */
VEMO_API void zmp4fd_delete(zmp4fd_ctx* demuxer);

/* A track has one info, of its own kind; the other two calls give the same bytes under other names. Here and
 * below, a null handle or a null pointer that is not said to be optional gives ZMP4FD_FAILED. */
VEMO_API int zmp4fd_get_info_aud(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_aud_info* info);
VEMO_API int zmp4fd_get_info_vid(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_vid_info* info);
VEMO_API int zmp4fd_get_info_txt(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_txt_info* info);

/* The decoder configuration: an AudioSpecificConfig, parameter sets behind start codes, or the payload of a
 * `dac3`, `dec3`, `dvc1` or `wfex` box. Ask for the length with a null buffer first; `length` is needed. */
VEMO_API int zmp4fd_get_format(zmp4fd_ctx* demuxer, int32_t track, uint8_t* buffer, uint32_t* length);

/* The key frames of a video track with a sync-sample table; ZMP4FD_UNSUPPORTED for any other track. `size`
 * and `needed` are in bytes. With null `entries` it only reports `needed` and `count`; either may be null. */
VEMO_API int zmp4fd_get_idx_table(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_idx_entry* entries,
                                  int32_t size, int32_t* needed, uint32_t* count);

/* The payload of the movie's `udta` box or, without one, of a track's. Ask for the length with a null buffer.
 * `length` may be null. */
VEMO_API int zmp4fd_get_udta(zmp4fd_ctx* demuxer, uint8_t* buffer, int32_t* length);
/* Whether the file has the maker's recording mark, `zmrd`. `flag` may be null. */
VEMO_API int zmp4fd_is_zmrd(zmp4fd_ctx* demuxer, uint32_t* flag);
/* The maker's tags: `zwtr`, `zaut`, and the low and the high word of `zcid`; 0 for those that are absent. */
VEMO_API int zmp4fd_get_info_xtag(zmp4fd_ctx* demuxer, uint32_t words[4]);

/* A stream at the first sample of a track; any number may be open. Returns null with ZMP4FD_NO_MEMORY or
 * ZMP4FD_UNSUPPORTED in `error`, which may be null and is left alone when the demuxer is bad. */
VEMO_API zmp4fds_ctx* zmp4fds_open(zmp4fd_ctx* demuxer, int32_t track, int32_t* error);
/* Null is ignored. */
VEMO_API void zmp4fds_close(zmp4fds_ctx* stream);

/* As their namesakes of the demuxer, for the stream's track. */
VEMO_API int zmp4fds_get_info_aud(zmp4fds_ctx* stream, zmp4fds_aud_info* info);
VEMO_API int zmp4fds_get_info_vid(zmp4fds_ctx* stream, zmp4fds_vid_info* info);
VEMO_API int zmp4fds_get_info_txt(zmp4fds_ctx* stream, zmp4fds_txt_info* info);
VEMO_API int zmp4fds_get_format(zmp4fds_ctx* stream, uint8_t* buffer, uint32_t* length);
VEMO_API int zmp4fds_get_idx_table(zmp4fds_ctx* stream, zmp4fds_idx_entry* entries, int32_t size,
                                   int32_t* needed, uint32_t* count);

/* Reads the next sample, with its decoding time; edit lists and composition offsets are not applied. AVC and
 * HEVC samples get four-byte start codes in place of their length fields. With a null buffer (and a size of
 * 0) it only reports, and the sample stays. ZMP4FD_TOO_SMALL comes with the length needed; a plain stream has
 * then dropped the sample, while a fragmented one offers it again, as both do after any other failure.
 *
 * Nothing is decrypted. In a fragmented file, an encrypted sample has before it, in host byte order:
 *   - AlgorithmID (3 bytes), IV size (1), IV and KID (16), padded to 28 bytes, or 36 for an IV above 8;
 *   - for AVC and HEVC, the number of subsamples (4) and the clear (2) and encrypted (4) bytes of each, then
 *     the number of NAL units (4) and the length (4) of each. */
VEMO_API int zmp4fds_get_frm(zmp4fds_ctx* stream, uint8_t* buffer, uint32_t size, uint32_t* length,
                             int64_t* start, int64_t* end);

/* Moves to the sample that `mode` (ZMP4FDS_SEEK_...) picks, and reports its time in `actual`, which may be
 * null. After ZMP4FD_NOT_FOUND a plain audio or video stream is at its end; any other stream has not moved. A
 * target at or beyond the end of the track gives ZMP4FD_NOT_FOUND (ZMP4FD_FAILED with ZMP4FDS_SEEK_NEXT_KEY
 * beyond it, without moving); `actual` is then left alone, and a plain stream's next read gives ZMP4FD_END. A
 * fragmented file needs an `mfra` or a `sidx` box for any target but 0. */
VEMO_API int zmp4fds_seek(zmp4fds_ctx* stream, const int64_t* target, int64_t* actual, int32_t mode);
