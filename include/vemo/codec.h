/* The descriptors that every decoder's decode call takes. */
#pragma once

#include "vemo/api.h"

/* One compressed frame, packet or payload. Decoders read only `data` and `count`. */
typedef struct zcmn_bs_buf {
  uint8_t* data;
  uint32_t count; /* bytes of data; for an encoder, the capacity */
  int32_t reserved;
  int32_t media_type; /* zcmn_mt */
} zcmn_bs_buf;

enum { ZCMN_PCM_SLOTS = 8 };

/* Decoded audio, in the caller's memory. The caller zeroes the record and sets `data`; the decoder fills the
 * rest. Interleaved output uses slot 0 alone; each decoder's header says which slots its planes use. */
typedef struct zcmn_pcm_buf {
  uint32_t samples[ZCMN_PCM_SLOTS]; /* of all channels in the slot; the WMA decoder counts per channel */
  uint32_t bytes[ZCMN_PCM_SLOTS];
  void* data[ZCMN_PCM_SLOTS];
  int32_t channels;
  int32_t bits;
  int32_t sample_rate;
  int32_t interleaved;
} zcmn_pcm_buf;

/* What a call of the MPEG audio, AAC or Vorbis decoder did. */
typedef struct zcmn_dec_stat {
  uint32_t has_pcm; /* 1 when the call wrote samples */
  uint32_t bytes_consumed;
  uint32_t frame_count;
  uint32_t channels;
  uint32_t bits;
  uint32_t sample_rate;
} zcmn_dec_stat;
