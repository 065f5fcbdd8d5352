/* The Vorbis I decoder, for mono and stereo streams. A handle is used from one thread at a time. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"

typedef struct zvorbisd_ctx zvorbisd_ctx;

enum {
  ZVORBISD_OK = 0,               /* done */
  ZVORBISD_NO_MEMORY = -2,       /* an allocation failed */
  ZVORBISD_UNSUPPORTED = -3,     /* more than two channels, or a configuration out of range */
  ZVORBISD_BAD_HANDLE = -4,      /* also a missing argument */
  ZVORBISD_REPEATED_HEADER = -5, /* a second identification header */
  ZVORBISD_BAD_HEADER = -12,     /* a header packet that is damaged, or of a Vorbis version not read */
  ZVORBISD_NOT_AUDIO = -13       /* the packet is empty, is a header, or names no mode of the stream */
};

enum {
  ZVORBISD_CHANNELS_KEEP = 0,
  ZVORBISD_CHANNELS_MONO = 1,  /* stereo is mixed down */
  ZVORBISD_CHANNELS_STEREO = 2 /* mono is doubled */
};

/* Samples are signed and little-endian. */
enum { ZVORBISD_FORMAT_DEFAULT = 0, ZVORBISD_FORMAT_8 = 1, ZVORBISD_FORMAT_16 = 2, ZVORBISD_FORMAT_24 = 3 };

/* The most samples per channel that one packet gives. */
enum { ZVORBISD_MAX_SAMPLES = 4096 };

typedef struct zvorbisd_cfg {
  /* 0 asks for planes, which go to slots 1 and 2 of the PCM descriptor. ZVORBISD_CHANNELS_MONO fills both
   * with the one channel. */
  uint32_t interleaved;
  uint32_t channel_mode;  /* ZVORBISD_CHANNELS_... */
  uint32_t sample_format; /* ZVORBISD_FORMAT_...; the default is 16 bits */
  uint32_t platform;      /* must be 0 */
} zvorbisd_cfg;

/* Once for the process. Init returns 0; decoders work without it. */
VEMO_API int zvorbis_init(void);
VEMO_API void zvorbis_deinit(void);

/* A decoder that awaits the stream's headers, or null. `error` may be null; a null configuration gives
 * ZVORBISD_UNSUPPORTED. */
VEMO_API zvorbisd_ctx* zvorbisd_create(const zvorbisd_cfg* config, int32_t* error);

/* Null is ignored. */
VEMO_API void zvorbisd_delete(zvorbisd_ctx* decoder);

/* Until the setup header has been taken, `input` holds one or more header packets; the comment header may be
 * left out. After that it holds one audio packet. The first of those, and the first after a reset, gives no
 * samples. A packet that ends early is no error. With a null `pcm` the samples are dropped; a null handle,
 * `input` or `status` gives ZVORBISD_BAD_HANDLE. */
VEMO_API int zvorbisd_decode(zvorbisd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm,
                             zcmn_dec_stat* status);

/* Forgets the previous packet, as a seek or a failure calls for, and keeps the headers. Null is ignored. */
VEMO_API void zvorbisd_reset(zvorbisd_ctx* decoder);
