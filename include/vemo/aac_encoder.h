/* A small AAC LC encoder (ISO/IEC 14496-3) for mono and stereo. It writes raw data blocks: the caller adds
 * the framing. It has no psychoacoustic model, and does not pad: quiet passages stay below the bit rate. It
 * needs no zaac_init. One thread at a time uses an encoder. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"

/* Results. */
enum {
  ZAACE_OK = 0,           /* done */
  ZAACE_NO_MEMORY = -2,   /* an allocation failed */
  ZAACE_BAD_ARGUMENT = -4 /* a configuration that is not offered, too little room for a block, or a null or
                             foreign handle or a null argument */
};

enum {
  ZAACE_FRAME_SAMPLES = 1024, /* of each channel, in one call */
  ZAACE_DELAY_SAMPLES = 2048, /* by which decoded audio lags; two frames of zeros flush them */
  ZAACE_MAX_BYTES_PER_CHANNEL = 768,
  ZAACE_MAX_BIT_RATE = 320000
};

typedef struct zaace_cfg {
  int32_t bit_rate;    /* in bit/s for all channels; more than the sample rate allows is lowered */
  int32_t sample_rate; /* one of the twelve rates of AAC from 8,000 to 96,000 Hz */
  int32_t channels;    /* 1 or 2 */
} zaace_cfg;

/* What a call of zaace_encode did. */
typedef struct zaace_stat {
  uint32_t has_block; /* 1 */
  uint32_t bytes_written;
  uint32_t frame_count;
} zaace_stat;

typedef struct zaace_ctx zaace_ctx;

/* A new encoder, or null. `error`, which may be null, receives the result: ZAACE_BAD_ARGUMENT for a null
 * configuration. Nothing is allocated later. */
VEMO_API zaace_ctx* zaace_create(const zaace_cfg* config, int32_t* error);
/* Null and foreign handles are ignored. */
VEMO_API void zaace_delete(zaace_ctx* encoder);

/* Takes one frame of interleaved little-endian 16-bit samples from slot 0 of `pcm`, and writes one block to
 * `output`. On success `status` is filled and its frame count is raised by one. A block that does not fit is
 * lost, and `status` stays as it is. A null handle, `pcm`, `output` or `status` gives ZAACE_BAD_ARGUMENT. */
VEMO_API int zaace_encode(zaace_ctx* encoder, const zcmn_pcm_buf* pcm, const zcmn_bs_buf* output,
                          zaace_stat* status);

/* `value` x 2^exponent, truncated, with the exponent that brings its magnitude into [2^22, 2^23). Zero gives
 * zero for both; a null `exponent` gives 0. */
VEMO_API int32_t zaace_fq_norm(int32_t value, int32_t* exponent);
