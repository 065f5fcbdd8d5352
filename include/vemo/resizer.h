/* Bilinear scaling of pictures, in fixed point. */
#pragma once

#include "vemo/api.h"

typedef struct zcmn_irsz_ctx zcmn_irsz_ctx;

enum {
  ZCMN_IRSZ_BAD_ARGUMENT = -1, /* no configuration, handle or source, or sizes, strides or a chunk that it
                                  cannot take */
  ZCMN_IRSZ_BAD_MODE = -2,     /* a mode other than ZCMN_IRSZ_WHOLE and ZCMN_IRSZ_BY_LINES */
  ZCMN_IRSZ_NO_MEMORY = -3,    /* the handle or, line by line, its line buffer could not be allocated */
  ZCMN_IRSZ_BAD_FORMAT = -4    /* a format other than the five below */
};

enum {
  ZCMN_IRSZ_GREY = 20,
  ZCMN_IRSZ_RGB888 = 21,
  ZCMN_IRSZ_RGB888_TO_RGB565 = 23,
  ZCMN_IRSZ_RGB565 = 25,
  ZCMN_IRSZ_RGBA8888 = 29
};

enum { ZCMN_IRSZ_WHOLE = 10, ZCMN_IRSZ_BY_LINES = 11 };

/* Sizes and strides are in pixels. The source is at least 2 x 2, the destination at least 1 x 1, and each
 * stride at least its width; anything else gives ZCMN_IRSZ_BAD_ARGUMENT. */
typedef struct zcmn_irsz_cfg {
  int32_t format;
  int32_t mode;
  int32_t source_width;
  int32_t source_height;
  int32_t source_stride;
  int32_t chunk_lines; /* ZCMN_IRSZ_BY_LINES: the most lines in one call, a power of two */
  int32_t destination_width;
  int32_t destination_height;
  int32_t destination_stride;
  uint8_t* destination;
} zcmn_irsz_cfg;

/* Null on failure, with the reason in `error`, which may be null. */
VEMO_API zcmn_irsz_ctx* zcmn_irsz_create(const zcmn_irsz_cfg* config, int32_t* error);

/* ZCMN_IRSZ_WHOLE: scales the picture at `source`. ZCMN_IRSZ_BY_LINES: takes its next `line_count` lines, of
 * which the first has the index `first_line`, and writes the rows that they complete. Returns 0, or
 * ZCMN_IRSZ_BAD_ARGUMENT for a null or foreign handle or a null source. */
VEMO_API int zcmn_irsz(zcmn_irsz_ctx* handle, const uint8_t* source, int32_t first_line, int32_t line_count);

/* Null and foreign handles are ignored. */
VEMO_API void zcmn_irsz_delete(zcmn_irsz_ctx* handle);
