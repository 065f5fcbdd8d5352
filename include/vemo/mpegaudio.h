/* The MPEG audio decoder: layers I to III of MPEG-1 (ISO/IEC 11172-3) and MPEG-2 (ISO/IEC 13818-3), and layer
 * III of MPEG-2.5, in fixed point. The free format is refused; CRC words and emphasis are ignored. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"

enum {
  ZMP123D_OK = 0,               /* done */
  ZMP123D_NO_MEMORY = -2,       /* an allocation failed; from decode: the bit reservoir is full */
  ZMP123D_UNSUPPORTED = -3,     /* the configuration */
  ZMP123D_BAD_HANDLE = -4,      /* a null or foreign handle, or no PCM or status record */
  ZMP123D_BAD_FRAME = -5,       /* no input, a frame cut short, or a header that is refused */
  ZMP123D_NOT_INITIALISED = -8, /* zmp123_init has not been called */
  ZMP123D_BAD_SIDE_INFO = -10   /* layer III side information with a reserved block type */
};

enum {
  ZMP123D_MAX_FRAME_SAMPLES = 1152, /* per channel */
  ZMP123D_LEFT_SLOT = 1,            /* of zcmn_pcm_buf, for planar output */
  ZMP123D_RIGHT_SLOT = 2
};

typedef struct zmp123d_cfg {
  uint32_t interleaved;  /* 1: all channels in slot 0; anything else: planar */
  uint32_t channels;     /* 0: as each frame has them; 1: mixed down; 2: a mono stream is doubled */
  uint32_t sample_bytes; /* 0 or 2: signed 16 bits; 1: signed 8 bits */
  uint32_t platform;     /* must be 0 */
} zmp123d_cfg;

typedef struct zmp123d_ctx zmp123d_ctx;

/* Must precede the first zmp123d_create. Returns 0, and may be called again. */
VEMO_API int zmp123_init(void);
/* The counterpart of zmp123_init. The module stays usable. */
VEMO_API void zmp123_deinit(void);

/* A decoder with all the memory that it will need, or null. `error`, unless null, gets the result code: a
 * null configuration gives ZMP123D_UNSUPPORTED. */
VEMO_API zmp123d_ctx* zmp123d_create(const zmp123d_cfg* config, int32_t* error);
/* Ignores null. */
VEMO_API void zmp123d_delete(zmp123d_ctx* decoder);

/* Decodes the frame that `input` starts with into the memory that `pcm->data` points to. The first frame
 * fixes the version and the layer for the decoder's life; the channel count may change from frame to frame. A
 * null `input` gives ZMP123D_BAD_FRAME, a null `pcm` or `status` ZMP123D_BAD_HANDLE. A layer III frame that
 * refers to data of frames that the decoder has not seen succeeds without PCM. After a failure, reset the
 * decoder. */
VEMO_API int zmp123d_decode(zmp123d_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm,
                            zcmn_dec_stat* status);

/* Forgets the signal and the bit reservoir, as is due after a seek. The version, the layer and the frame
 * count stay. Returns 0, or ZMP123D_BAD_HANDLE. */
VEMO_API int zmp123d_reset(zmp123d_ctx* decoder);
