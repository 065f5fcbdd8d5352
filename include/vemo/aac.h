/* The AAC decoder (ISO/IEC 14496-3). It takes raw data blocks: the caller strips the framing. */
#pragma once

#include "vemo/api.h"
#include "vemo/codec.h"

/* Results. */
enum {
  ZAAC_OK = 0,           /* done */
  ZAAC_NO_MEMORY = -2,   /* an allocation failed */
  ZAAC_UNSUPPORTED = -3, /* over six channels, a reserved mode, an unoffered configuration, a missing tool */
  ZAAC_MALFORMED = -5,   /* a syntax error, or a block whose elements are not those of the first block */
  ZAAC_BAD_STATE = -8,   /* zaac_init has not run, an unknown SBR mode, a channel map that is unusable, or a
                            null   or foreign handle or a null record */
  ZAAC_TRUNCATED = -9,   /* the data ended before the block did */
  ZAAC_RESERVED_CODEBOOK = -11 /* spectral or coupling data with the reserved codebook 12 */
};

/* zaacd_cfg.layout. Planar output goes to the slots 0, 1, 2, 4, 5 and 6 of the zcmn_pcm_buf, in the order of
 * the stream's elements. Interleaved output of more than two channels always has six: left, right, centre,
 * LFE, left surround, right surround. */
enum { ZAACD_PLANAR = 0, ZAACD_INTERLEAVED = 1 };

/* zaacd_cfg.channel_mode. More than two channels are mixed down for mono and stereo. */
enum { ZAACD_KEEP_CHANNELS = 0, ZAACD_MONO = 1, ZAACD_STEREO = 2 };

/* zaacd_cfg.sample_format. Samples are signed and little-endian; the default is 16 bits. */
enum { ZAACD_PCM_DEFAULT = 0, ZAACD_PCM_8 = 1, ZAACD_PCM_16 = 2, ZAACD_PCM_24 = 3 };

/* zaacd_cfg.sbr_mode. SBR doubles the sample rate and the samples of a block. */
enum { ZAACD_SBR_AND_PS = 0, ZAACD_SBR_ONLY = 1, ZAACD_NO_SBR = 3 };

/* Room for the output of any block: six channels of 2,048 samples of three bytes. */
enum { ZAACD_MAX_PCM_BYTES = 6 * 2048 * 3 };

typedef struct zaacd_cfg {
  uint32_t layout;
  uint32_t channel_mode;
  uint32_t sample_format;
  uint32_t platform; /* must be 0 */
  uint32_t sbr_mode;
  uint32_t sample_rate; /* of the core, in Hz */
  uint32_t channels;    /* read only for BSAC */
  uint32_t bsac; /* nonzero: every frame is ER BSAC, and gives ZAAC_UNSUPPORTED for want of its tables */
} zaacd_cfg;

/* What a block carries, whatever the configured SBR mode. */
typedef struct zaacd_stream_info {
  uint32_t channels;    /* 2 with Parametric Stereo */
  uint32_t sample_rate; /* twice the core's with SBR */
  uint32_t has_sbr;
  uint32_t has_ps;
} zaacd_stream_info;

typedef struct zaacd_ctx zaacd_ctx;

/* Must run once before the first create. Returns 0. */
VEMO_API int zaac_init(void);
/* The counterpart of zaac_init. Instances can still be created afterwards. */
VEMO_API void zaac_deinit(void);

/* A new decoder, or null. `error`, which may be null, receives the result: ZAAC_UNSUPPORTED for a null
 * configuration. Nothing is allocated later. */
VEMO_API zaacd_ctx* zaacd_create(const zaacd_cfg* config, int32_t* error);
/* Null and foreign handles are ignored. */
VEMO_API void zaacd_delete(zaacd_ctx* decoder);

/* Whether the decoder, as `config` (which may be null) sets it up, has every tool that the stream of this
 * AudioSpecificConfig (ISO/IEC 14496-3, 1.6.2.1) needs. ZAAC_OK; ZAAC_UNSUPPORTED when its audio object type
 * or its frame length asks for one that the decoder lacks: Main's prediction, error-resilient syntax, the
 * scalable layers, the low-delay filter banks of LD and ELD, 960-line frames, a coder other than AAC;
 * ZAAC_MALFORMED when the bytes, null counting as none, end before the last field that decides (the frame
 * length, for AAC). SSR passes: its gain control is refused block by block, in the blocks that carry it. A
 * set dependsOnCoreCoder passes too, with or without its delay: only the scalable types have a core coder. */
VEMO_API int zaacd_check_stream(const zaacd_cfg* config, const uint8_t* audio_specific_config, uint32_t size);

/* Decodes one block into the memory that `pcm` points to. The first block fixes the stream's elements, its
 * channel count and the presence of SBR. On success `status` is filled and its frame count is raised by one;
 * after a failure the caller resets the decoder. A null handle, `input`, `pcm` or `status` gives
 * ZAAC_BAD_STATE.
 */
VEMO_API int zaacd_decode(zaacd_ctx* decoder, const zcmn_bs_buf* input, zcmn_pcm_buf* pcm,
                          zcmn_dec_stat* status);

/* Parses one block without decoding it. A null handle, `input` or `info` gives ZAAC_BAD_STATE. */
VEMO_API int zaacd_info(zaacd_ctx* decoder, const zcmn_bs_buf* input, zaacd_stream_info* info);

/* Forgets the signal, after a failure or a seek. What the first block fixed stays fixed. Null and foreign
 * handles are ignored. */
VEMO_API void zaacd_reset(zaacd_ctx* decoder);
