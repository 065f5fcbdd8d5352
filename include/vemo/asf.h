/* The ASF reader. A demuxer describes a file; a stream handle delivers the media objects of one of its
 * streams through a file handle of its own. Times are counts of 100 ns. */
#pragma once

#include "vemo/api.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"
#include "vemo/tags.h"

typedef struct zwmfd_ctx zwmfd_ctx;
typedef struct zwmfds_ctx zwmfds_ctx;

/* Results. */
enum {
  ZWMF_OK = 0,            /* done */
  ZWMF_END = 1,           /* no further object */
  ZWMF_FAILED = -1,       /* the stream is not open, or the seek is not possible */
  ZWMF_NO_INDEX = -2,     /* also: a seek found no key object within its limits */
  ZWMF_READ_FAILED = -3,  /* the file cannot be opened or read */
  ZWMF_MALFORMED = -4,    /* not ASF, or a corrupt header or packet */
  ZWMF_BAD_ARGUMENT = -5, /* a handle, an index, a missing argument or the wrong kind of stream */
  ZWMF_TOO_SMALL = -6,    /* the caller's buffer */
  ZWMF_NO_MEMORY = -7     /* an allocation failed */
};

enum {
  ZWMF_MAX_STREAMS = 32,
  ZWMF_MAX_LAYOUT_ENTRIES = 16,
  ZWMF_MAX_PIECES = 256,
  ZWMF_STREAM_COMMAND = 3 /* beside ZCMN_STREAM_OTHER, _AUDIO and _VIDEO */
};

enum { ZWMF_LAYOUT_DATA = 0, ZWMF_LAYOUT_HEADER = 1, ZWMF_LAYOUT_INDEX = 2 };

/* A region of the file. */
typedef struct zwmfd_layout_entry {
  uint32_t kind;
  uint64_t offset;
  uint64_t size;
} zwmfd_layout_entry;

/* The protection objects that a file has. */
enum { ZWMF_HAS_ENCRYPTION = 1, ZWMF_HAS_EXTENDED_ENCRYPTION = 2, ZWMF_HAS_PROTECTION_SYSTEM = 4 };

typedef struct zwmfd_bytes {
  uint32_t length;
  const uint8_t* data;
} zwmfd_bytes;

/* The contents of those objects, as stored. Nothing is decrypted. */
typedef struct zwmfd_protection_info {
  uint32_t flags;
  zwmfd_bytes secret_data;
  zwmfd_bytes key_id;
  zwmfd_bytes license_url;
  zwmfd_bytes extended_data;
  zwmfd_bytes system_data;
} zwmfd_protection_info;

/* What the pointers lead to belongs to the demuxer.
 *
 * Streams are indexed in the order in which the header describes them. That includes a stream whose Stream
 * Properties Object lies inside its Extended Stream Properties Object, where a file that offers one programme
 * at several bit rates hides all but one of them from older readers; which streams exclude each other is not
 * read. The first audio stream in this order is the one that the engine analyses and that vemo-decode
 * decodes. */
typedef struct zwmfd_file_info {
  int32_t stream_count;
  int32_t video_count;
  int32_t audio_count;
  uint32_t kind[ZWMF_MAX_STREAMS];
  uint32_t format[ZWMF_MAX_STREAMS]; /* audio format tag or video compression code */
  int64_t duration;
  uint32_t seekable;          /* always 1 */
  const zcmn_tag_block* tags; /* null when the file has none */
  uint32_t layout_count;
  zwmfd_layout_entry layout[ZWMF_MAX_LAYOUT_ENTRIES];
  const zwmfd_protection_info* protection; /* null when the file is not protected */
} zwmfd_file_info;

typedef struct zwmfds_aud_info {
  uint32_t index;
  uint32_t format;      /* the WAVE format tag */
  uint32_t buffer_size; /* for one object, by the file's own word */
  uint32_t sample_rate;
  uint32_t bits;
  uint32_t channels;
  uint32_t bytes_per_second;
  uint32_t block_align;
  int64_t duration;
  uint32_t has_index; /* also 1 for a file's only stream, which needs none */
  uint32_t language;  /* ISO 639-2/B, first letter in the low byte; 0 when the file lists no languages */
  int32_t name_encoding;
  uint32_t name_length;
  const uint8_t* name; /* null when the stream has none */
} zwmfds_aud_info;

typedef struct zwmfd_vid_info {
  uint32_t index;
  uint32_t format; /* the compression code, first character in the low byte */
  uint32_t max_object_size;
  uint32_t width;
  uint32_t height;
  uint32_t reserved;
  uint32_t bit_count;
  uint32_t has_index;
  uint32_t bytes_per_second;
  uint32_t frames_per_second;
} zwmfd_vid_info;

/* How an object was stored, as its decryption needs to know. */
typedef struct zwmfds_sample_info {
  uint32_t piece_count; /* the list stops at ZWMF_MAX_PIECES */
  uint32_t piece_size[ZWMF_MAX_PIECES];
  uint32_t sample_id_length; /* 0 or 8 */
  uint8_t sample_id[20];
} zwmfds_sample_info;

/* One key frame of the index. */
typedef struct zwmfd_idx_record {
  uint32_t zero;
  uint32_t untouched;
  int64_t time;
} zwmfd_idx_record;

enum {
  ZWMF_SEEK_TIME = 0, /* at or before the target with an index, near it without */
  ZWMF_SEEK_NEXT_KEY = 1,
  ZWMF_SEEK_PREVIOUS_KEY = 2,
  ZWMF_SEEK_CLOSEST_KEY = 3
};

/* Parses the header and fills `info`. If the file has no usable index, the file whose path is the table's
 * with
 * ".index" appended is tried. `reserved` is ignored and `error` may be null. A file that cannot be opened or
 * has no stream counts as ZWMF_MALFORMED; a null table or `info` gives ZWMF_BAD_ARGUMENT. */
VEMO_API zwmfd_ctx* zwmfd_create(const zcmn_mfal* table, const void* reserved, zwmfd_file_info* info,
                                 int32_t* error);

/* Also closes the streams that are open. */
VEMO_API void zwmfd_delete(zwmfd_ctx* demuxer);

/* The size of a stream's codec data and, unless `data` is null, its bytes; `size` may be null. Here and
 * below, a null handle or a null pointer that is not said to be optional gives ZWMF_BAD_ARGUMENT. */
VEMO_API int zwmfd_get_format(zwmfd_ctx* demuxer, int32_t index, uint8_t* data, uint32_t* size);

/* The description of an audio or a video stream. */
VEMO_API int zwmfd_get_info_aud(zwmfd_ctx* demuxer, int32_t index, zwmfds_aud_info* info);
VEMO_API int zwmfd_get_info_vid(zwmfd_ctx* demuxer, int32_t index, zwmfd_vid_info* info);

/* zwmfds_get_idx_table for a stream that is not open. */
VEMO_API int zwmfd_get_idx_table(zwmfd_ctx* demuxer, int32_t index, zwmfd_idx_record* table,
                                 uint32_t table_size, uint32_t* bytes, uint32_t* count);

/* Opens a stream at its first object; each stream can be open once at a time. `error` may be null, and is
 * left alone when the demuxer is not valid. */
VEMO_API zwmfds_ctx* zwmfds_open(zwmfd_ctx* demuxer, int32_t index, int32_t* error);
VEMO_API void zwmfds_close(zwmfds_ctx* stream);

/* The demuxer's calls, for an open stream. */
VEMO_API int zwmfds_get_format(zwmfds_ctx* stream, uint8_t* data, uint32_t* size);
VEMO_API int zwmfds_get_info_aud(zwmfds_ctx* stream, zwmfds_aud_info* info);
VEMO_API int zwmfds_get_info_vid(zwmfds_ctx* stream, zwmfd_vid_info* info);

/* Lists the key frames of an indexed video stream in `table`, which has `table_size` bytes; without a table
 * it only counts them. `bytes` and `count` may be null. */
VEMO_API int zwmfds_get_idx_table(zwmfds_ctx* stream, zwmfd_idx_record* table, uint32_t table_size,
                                  uint32_t* bytes, uint32_t* count);

/* Delivers the next whole object; one that lacks a piece is passed over. Where the file ends before its data
 * do, as a download that stopped, the object that the end cuts comes with the bytes that the file holds, and
 * ZWMF_END follows. Without a buffer the call only tells the object's length. `length` is needed; `start`,
 * `end` and `sample_info` may be null. After a failure, seek. */
VEMO_API int zwmfds_get_frm(zwmfds_ctx* stream, uint8_t* buffer, uint32_t size, uint32_t* length,
                            int64_t* start, int64_t* end, zwmfds_sample_info* sample_info);

/* Moves to a key object, which every audio object is, and tells its time in `reached`, which is needed. With
 * ZWMF_SEEK_TIME and ZWMF_SEEK_CLOSEST_KEY a target is needed too: one of 0 or below rewinds, and one beyond
 * the duration gives ZWMF_END, reports the duration and leaves the stream at the end of its data.
 * ZWMF_SEEK_PREVIOUS_KEY, and ZWMF_SEEK_NEXT_KEY without a target, step through the index from the last
 * seek. Whatever the mode, a key object that lies beyond the end of the file gives ZWMF_END. */
VEMO_API int zwmfds_seek(zwmfds_ctx* stream, const int64_t* target, int64_t* reached, int32_t mode);

typedef struct zwmf_guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} zwmf_guid;

/* Splits the 16 bytes of a stored GUID. Does nothing when either is null. */
VEMO_API void zwmf_get_guid(zwmf_guid* guid, const uint8_t* bytes);
/* 1 when the two are equal, else 0; 0 when either is null. */
VEMO_API int zwmf_cmp_guid(const zwmf_guid* a, const zwmf_guid* b);

/* The GUIDs that the reader knows, as a file stores them. */
VEMO_API const uint8_t ZWMF_GUID_HDR[16];
VEMO_API const uint8_t ZWMF_GUID_FILE_PROP[16];
VEMO_API const uint8_t ZWMF_GUID_STRM_PROP[16];
VEMO_API const uint8_t ZWMF_GUID_HDR_EXTENSION[16];
VEMO_API const uint8_t ZWMF_GUID_EXT_STRM_PROP[16];
VEMO_API const uint8_t ZWMF_GUID_METADATA[16];
VEMO_API const uint8_t ZWMF_GUID_METADATA_LIB[16];
VEMO_API const uint8_t ZWMF_GUID_LANGUAGE_LIST[16];
VEMO_API const uint8_t ZWMF_GUID_CONTENT_DSC[16];
VEMO_API const uint8_t ZWMF_GUID_EXTENDED_CONTENT_DSC[16];
VEMO_API const uint8_t ZWMF_GUID_CODEC_LIST[16];
VEMO_API const uint8_t ZWMF_GUID_STRM_BITRATE_PROP[16];
VEMO_API const uint8_t ZWMF_GUID_CONTENT_ENCRYPTION[16];
VEMO_API const uint8_t ZWMF_GUID_EXTENDED_CONTENT_ENCRYPTION[16];
VEMO_API const uint8_t ZWMF_GUID_PROTECTION_SYSTEM_IDENTIFIER[16];
VEMO_API const uint8_t ZWMF_GUID_DATA[16];
VEMO_API const uint8_t ZWMF_GUID_SIMPLE_INDEX[16];
VEMO_API const uint8_t ZWMF_GUID_MEDIA_AUDIO[16];
VEMO_API const uint8_t ZWMF_GUID_MEDIA_VIDEO[16];
VEMO_API const uint8_t ZWMF_GUID_MEDIA_COMMAND[16];
VEMO_API const uint8_t ZWMF_Payload_Extension_Encryption_SampleID[16];
