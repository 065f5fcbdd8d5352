/* Decoder for WMA versions 1 and 2, WMA Pro and WMA lossless. A handle belongs to one thread at a time. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"

typedef struct zwmad_ctx zwmad_ctx;

/* Results. ZWMAD_FRAME_FAILED, ZWMAD_OUT_OF_RANGE and ZWMAD_STOPPED last until zwmad_reset. */
enum {
  ZWMAD_OK = 0,            /* done */
  ZWMAD_FRAME_FAILED = 1,  /* a frame could not be decoded */
  ZWMAD_OUT_OF_RANGE = 20, /* a frame's parameters lie outside what the decoder can work with */
  ZWMAD_STOPPED = 6,       /* an earlier call failed */
  ZWMAD_NOT_READY = 2,     /* the handle has no decoder behind it */
  ZWMAD_NO_MEMORY = -2,    /* an allocation failed */
  ZWMAD_BAD_ARGUMENT = -4, /* a null or foreign handle, a missing pointer or too long an input */
  ZWMAD_NO_OPERATION = -8, /* the handle cannot decode */
  /* Status words of the decoder's layers, which zwmad_create gives in `error` and zwmad_decode and
   * zwmad_reset return; each is the 32-bit word in its comment. */
  ZWMAD_UNSUPPORTED = -0x7FFC0000,      /* 0x80040000: options or a channel layout that the decoder lacks */
  ZWMAD_INVALID_ARGUMENT = -0x7FF8FFA9, /* 0x80070057: a channel layout that contradicts itself */
  ZWMAD_FAILED = -0x7FFFBFFB            /* 0x80004005: any other failure of a layer */
};

enum {
  ZWMAD_MAX_PAYLOAD = 84545, /* bytes, also of a packet */
  ZWMAD_MAX_PCM = 0x30000,   /* bytes from one call, for versions 1 and 2 and for 16-bit stereo */
  ZWMAD_MAX_PCM_V3 = 0x60000 /* bytes from one call, whatever the stream */
};

/* The stream's format and the output wanted. Versions 1 and 2 are 16 bits, one or two channels and at most
 * 48 kHz, and need 1, 0, 0 in the first three words. Pro and lossless are 16 or 24 bits, up to eight channels
 * and at most 96 kHz. */
typedef struct zwmad_initdsc {
  uint32_t interleaved;  /* 1, or one slot of the zcmn_pcm_buf for each channel */
  uint32_t out_channels; /* 1 or 2 to mix down or up; 0 keeps the stream's */
  uint32_t out_bytes;    /* of a sample: 2 or 3; 0 keeps the stream's */
  uint32_t platform;     /* 0 */
  uint32_t channels;
  uint32_t sample_rate;
  uint32_t bytes_per_sec;
  uint32_t block_align; /* bytes of a packet */
  uint32_t bits_per_sample;
  uint32_t samples_per_block; /* not used */
  uint32_t full_rate;         /* with 0, a lossy Pro stream above 48 kHz comes out at half its rate */
  uint32_t enc_opts;          /* this and the next three are from the stream's codec data */
  uint32_t channel_mask;
  uint32_t adv_opts;
  uint32_t adv_opts2;
  uint32_t format_tag; /* ZCMN_FORMAT_WMA_V1 to ZCMN_FORMAT_WMA_LOSSLESS */
} zwmad_initdsc;

/* Where the words of zwmad_initdsc that come from an ASF stream's codec data (the bytes that follow its audio
 * format) lie in them, and the fewest bytes that hold those words. Values are little-endian, of 16 bits
 * unless said. The other words come from the audio format itself. */
enum {
  ZWMAD_V1_CODEC_DATA_SIZE = 4,
  ZWMAD_V1_SAMPLES_PER_BLOCK_AT = 0,
  ZWMAD_V1_ENC_OPTS_AT = 2,
  ZWMAD_V2_CODEC_DATA_SIZE = 6,
  ZWMAD_V2_SAMPLES_PER_BLOCK_AT = 0, /* 32 bits */
  ZWMAD_V2_ENC_OPTS_AT = 4,
  ZWMAD_V3_CODEC_DATA_SIZE = 18, /* Pro and lossless */
  ZWMAD_V3_CHANNEL_MASK_AT = 2,  /* 32 bits */
  ZWMAD_V3_ADV_OPTS2_AT = 10,    /* 32 bits */
  ZWMAD_V3_ENC_OPTS_AT = 14,
  ZWMAD_V3_ADV_OPTS_AT = 16
};

/* What a call of zwmad_decode did. */
typedef struct zwmad_dec_stat {
  uint32_t has_pcm; /* 1 when the call wrote samples */
  uint32_t bytes_consumed;
  uint32_t frame_count; /* raised by each call that wrote samples */
} zwmad_dec_stat;

/* Mark the module as in use and as no longer in use. zwma_init returns 0. */
VEMO_API int zwma_init(void);
VEMO_API void zwma_deinit(void);

/* Null for a null descriptor or one outside the limits above, with `error` untouched. Otherwise `error`,
 * which may be null, gets 0, ZWMAD_NO_MEMORY, or for a stream that cannot be decoded ZWMAD_UNSUPPORTED,
 * ZWMAD_INVALID_ARGUMENT or ZWMAD_FAILED. */
VEMO_API zwmad_ctx* zwmad_create(const zwmad_initdsc* descriptor, int32_t* error);

/* Ignores null and foreign handles. */
VEMO_API void zwmad_delete(zwmad_ctx* handle);

/* Forgets the stream position and any partial packet; call it after a seek and after a failure. A null handle
 * gives ZWMAD_BAD_ARGUMENT. */
VEMO_API int zwmad_reset(zwmad_ctx* handle);

/* Decodes from `input`, which continues the stream's packets and may be cut at any byte, until there are
 * samples: at most one and a half frames of them, little-endian, in `output`. As long as bytes remain, call
 * again with those that follow the consumed ones. A call that succeeds without samples has either used up the
 * input or dropped a corrupt packet. A null handle, `input`, `output` or `status` gives ZWMAD_BAD_ARGUMENT.
 */
VEMO_API int zwmad_decode(zwmad_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* output,
                          zwmad_dec_stat* status);
