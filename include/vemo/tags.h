/* The tag record that the MP3, MP4, FLAC, Ogg and ASF readers fill. All that it points to belongs to the
 * reader and lives until the reader is deleted. */
#pragma once

#include "vemo/api.h"

/* Text encodings. Byte-order marks are removed. */
enum { ZCMN_TEXT_LATIN1 = 700, ZCMN_TEXT_UTF16LE = 701, ZCMN_TEXT_UTF16BE = 702, ZCMN_TEXT_UTF8 = 703 };

/* Picture kinds, by the first bytes of the picture. */
enum {
  ZCMN_PICTURE_BMP = 500,  /* "BM" */
  ZCMN_PICTURE_JPEG = 501, /* FF D8 */
  ZCMN_PICTURE_GIF = 502,  /* "GIF" */
  ZCMN_PICTURE_PNG = 503,  /* 89 "PNG" */
  ZCMN_PICTURE_OTHER = 699 /* none of these; the ID3 parser drops such pictures */
};

enum { ZCMN_MAX_PICTURES = 16 };

typedef struct zcmn_tag_text {
  int32_t encoding;
  uint32_t length; /* in bytes; only MP4 item texts count the zeros that follow */
  uint8_t* text;   /* followed by two zero bytes; null when the slot is empty */
  uint32_t reserved;
} zcmn_tag_text;

typedef struct zcmn_tag_pic {
  uint8_t* data;
  uint32_t reserved0;
  uint32_t size;
  uint32_t reserved1;
  int32_t kind;
} zcmn_tag_pic;

/* A number that the file does not give is 0. */
typedef struct zcmn_tag_block {
  zcmn_tag_text title;
  zcmn_tag_text artist;
  zcmn_tag_text album;
  zcmn_tag_text genre;
  zcmn_tag_text album_artist;
  zcmn_tag_text author;
  zcmn_tag_text composer;
  zcmn_tag_text lyricist;
  zcmn_tag_text date;
  int32_t year;
  int32_t track;
  int32_t total_tracks;
  int32_t disc;
  int32_t compilation;
  int32_t picture_count;
  int32_t spherical; /* MP4 only: 1 for 360-degree video */
  zcmn_tag_pic pictures[ZCMN_MAX_PICTURES];
  zcmn_tag_text location; /* MP4 only */
} zcmn_tag_block;
