/* The library's one numbering of media types. */
#pragma once

#include "vemo/api.h"

typedef int32_t zcmn_mt;

enum {
  ZCMN_MT_VIDEO_FIRST = 100,
  ZCMN_MT_MPEG4 = 102,
  ZCMN_MT_H263 = 103,
  ZCMN_MT_H264 = 104,
  ZCMN_MT_WMV1 = 105,
  ZCMN_MT_WMV2 = 106,
  ZCMN_MT_WMV3 = 107,
  ZCMN_MT_DIV3 = 110,
  ZCMN_MT_H263_VARIANT = 111,
  ZCMN_MT_THEORA = 112,
  ZCMN_MT_RV10 = 113,
  ZCMN_MT_RV20 = 114,
  ZCMN_MT_RV30 = 115,
  ZCMN_MT_RV40 = 116,
  ZCMN_MT_MP43 = 117,
  ZCMN_MT_VC1 = 118,
  ZCMN_MT_VP8 = 119,
  ZCMN_MT_HEVC = 120,
  ZCMN_MT_VIDEO_UNKNOWN = 299,

  ZCMN_MT_AUDIO_FIRST = 300,
  ZCMN_MT_PCM = 300,
  ZCMN_MT_ALAW = 301,
  ZCMN_MT_MULAW = 302,
  ZCMN_MT_MP1 = 303,
  ZCMN_MT_MP2 = 304,
  ZCMN_MT_MP3 = 305,
  ZCMN_MT_AAC = 306,
  ZCMN_MT_AC3 = 307,
  ZCMN_MT_DTS = 308,
  ZCMN_MT_AMR_NB = 309,
  ZCMN_MT_AMR_WB = 310,
  ZCMN_MT_QCELP = 311,
  ZCMN_MT_WMA = 312,
  ZCMN_MT_WMA_PRO = 313,
  ZCMN_MT_WMA_LOSSLESS = 314,
  ZCMN_MT_WMA_V3 = 316, /* Pro or lossless, as handed to the decoder */
  ZCMN_MT_EVRC = 321,
  ZCMN_MT_FLAC = 322,
  ZCMN_MT_VORBIS = 323,
  ZCMN_MT_SIPR = 331,
  ZCMN_MT_COOK = 332,
  ZCMN_MT_AUDIO_UNKNOWN = 499,

  ZCMN_MT_DRM_DIVX = 1100,
  ZCMN_MT_DRM_UNKNOWN = 1299,

  /* Containers. Bare MPEG audio and FLAC files go by the type of their stream. */
  ZCMN_MT_FILE_MP4 = 2000,
  ZCMN_MT_FILE_ASF = 2002,
  ZCMN_MT_FILE_OGG = 2005,
  ZCMN_MT_FILE_WAV = 2006,
  ZCMN_MT_FILE_AAC = 2007,
  ZCMN_MT_FILE_UNKNOWN = 2199,

  ZCMN_MT_SRT = 3000,
  ZCMN_MT_TX3G = 3006,
  ZCMN_MT_ASS = 3007,
  ZCMN_MT_SSA = 3008,
  ZCMN_MT_SUBTITLE_UNKNOWN = 3199
};

/* WAVE format tags. Those of FLAC and Vorbis are the library's own. */
enum {
  ZCMN_FORMAT_PCM = 1,
  ZCMN_FORMAT_ALAW = 6,
  ZCMN_FORMAT_MULAW = 7,
  ZCMN_FORMAT_MPEG = 0x50,
  ZCMN_FORMAT_MP3 = 0x55,
  ZCMN_FORMAT_AAC = 0xFF,
  ZCMN_FORMAT_WMA_V1 = 0x160,
  ZCMN_FORMAT_WMA_V2 = 0x161,
  ZCMN_FORMAT_WMA_PRO = 0x162,
  ZCMN_FORMAT_WMA_LOSSLESS = 0x163,
  ZCMN_FORMAT_AC3 = 0x2000,
  ZCMN_FORMAT_DTS = 0x2001,
  ZCMN_FORMAT_FLAC = 0xF1AC,
  ZCMN_FORMAT_VORBIS = 0x2674F
};

/* The kinds of stream that the MP4, Ogg and ASF readers list. Each has a third kind of its own. */
enum { ZCMN_STREAM_OTHER = 0, ZCMN_STREAM_AUDIO = 1, ZCMN_STREAM_VIDEO = 2 };

/* The media type of a format tag or a four-character code (first character in the low byte), from one table
 * each. An identifier that the table lacks gives its ..._UNKNOWN type. */
VEMO_API zcmn_mt zcmn_fcc2mt_aud(uint32_t identifier);
VEMO_API zcmn_mt zcmn_fcc2mt_vid(uint32_t identifier);
VEMO_API zcmn_mt zcmn_fcc2mt_drm(uint32_t identifier);
VEMO_API zcmn_mt zcmn_fcc2mt_sub(uint32_t identifier);

/* Tries the four tables in the order above; ZCMN_MT_SUBTITLE_UNKNOWN when none knows the identifier. */
VEMO_API zcmn_mt zcmn_fcc2mt(uint32_t identifier);

/* 1 when a compressed video frame can be decoded on its own; 0 when not, or when that cannot be told (also
 * for a null frame). Knows MPEG-4 Visual, H.263, H.264 (with start codes), WMV1, WMV2 and DIV3. */
VEMO_API int zcmn_is_vkeyfrm(zcmn_mt type, const uint8_t* frame, int32_t size);
