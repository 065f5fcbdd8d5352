/*
 * Turns numeric format tags and four-character codes into media types. Each kind of stream has its
 * own table of pairs, searched from the front by one shared function, whose caller supplies the
 * answer for a miss. The general lookup runs through audio, video, protection and subtitles in
 * that order, which decides the type of a code that stands in two tables.
 */
#include "vemo/media_type.h"

#include <span>

#include "common/bytes.h"

namespace vemo {
namespace {

// Lets a table row begin with either a number or a four-letter literal. The constructors are
// implicit, so the braces in the tables turn both into one 32-bit value. The array of five holds
// four characters and the terminating zero; a literal of any other length does not compile.
struct Identifier {
  constexpr Identifier(int format_tag) : value(format_tag) {}
  constexpr Identifier(const char (&code)[5]) : value(fourcc(code)) {}
  uint32_t value;
};

struct Mapping {
  Identifier identifier;
  zcmn_mt type;
};

// clang-format off
constexpr Mapping audio_types[] = {
    {ZCMN_FORMAT_PCM, ZCMN_MT_PCM}, {ZCMN_FORMAT_ALAW, ZCMN_MT_ALAW}, {ZCMN_FORMAT_MULAW, ZCMN_MT_MULAW},
    {ZCMN_FORMAT_MPEG, ZCMN_MT_MP2}, {ZCMN_FORMAT_MP3, ZCMN_MT_MP3},
    {ZCMN_FORMAT_AAC, ZCMN_MT_AAC}, {"aac ", ZCMN_MT_AAC}, {"mp4a", ZCMN_MT_AAC},
    {ZCMN_FORMAT_AC3, ZCMN_MT_AC3}, {ZCMN_FORMAT_DTS, ZCMN_MT_DTS},
    {"samr", ZCMN_MT_AMR_NB}, {"sawb", ZCMN_MT_AMR_WB},
    {"sqcp", ZCMN_MT_QCELP}, {"dqcp", ZCMN_MT_QCELP}, {"evrc", ZCMN_MT_EVRC},
    {ZCMN_FORMAT_WMA_V1, ZCMN_MT_WMA}, {ZCMN_FORMAT_WMA_V2, ZCMN_MT_WMA},
    {ZCMN_FORMAT_WMA_PRO, ZCMN_MT_WMA_PRO}, {ZCMN_FORMAT_WMA_LOSSLESS, ZCMN_MT_WMA_LOSSLESS},
    {ZCMN_FORMAT_FLAC, ZCMN_MT_FLAC}, {ZCMN_FORMAT_VORBIS, ZCMN_MT_VORBIS},
    {"sipr", ZCMN_MT_SIPR}, {"cook", ZCMN_MT_COOK},
};

// Codes are compared exactly, so each spelling needs its own row: "XVID" and "xvid" are found,
// "Xvid" is not.
constexpr Mapping video_types[] = {
    {"M4S2", ZCMN_MT_MPEG4}, {"m4s2", ZCMN_MT_MPEG4}, {"DX50", ZCMN_MT_MPEG4}, {"dx50", ZCMN_MT_MPEG4},
    {"XVID", ZCMN_MT_MPEG4}, {"xvid", ZCMN_MT_MPEG4}, {"DIVX", ZCMN_MT_MPEG4}, {"divx", ZCMN_MT_MPEG4},
    {"MP4V", ZCMN_MT_MPEG4}, {"mp4v", ZCMN_MT_MPEG4}, {"DIV4", ZCMN_MT_MPEG4}, {"div4", ZCMN_MT_MPEG4},
    {"FMP4", ZCMN_MT_MPEG4},
    {"d263", ZCMN_MT_H263}, {"H263", ZCMN_MT_H263}, {"h263", ZCMN_MT_H263}, {"s263", ZCMN_MT_H263},
    {"avc1", ZCMN_MT_H264}, {"AVC1", ZCMN_MT_H264}, {"avcC", ZCMN_MT_H264},
    {"H264", ZCMN_MT_H264}, {"h264", ZCMN_MT_H264}, {"X264", ZCMN_MT_H264}, {"x264", ZCMN_MT_H264},
    {"WMV1", ZCMN_MT_WMV1}, {"wmv1", ZCMN_MT_WMV1}, {"WMV2", ZCMN_MT_WMV2}, {"wmv2", ZCMN_MT_WMV2},
    {"WMV3", ZCMN_MT_WMV3}, {"wmv3", ZCMN_MT_WMV3},
    {"DIV3", ZCMN_MT_DIV3}, {"div3", ZCMN_MT_DIV3}, {"MP43", ZCMN_MT_MP43}, {"mp43", ZCMN_MT_MP43},
    {"RV10", ZCMN_MT_RV10}, {"RV20", ZCMN_MT_RV20}, {"RV30", ZCMN_MT_RV30}, {"RV40", ZCMN_MT_RV40},
    {"WVC1", ZCMN_MT_VC1}, {"wvc1", ZCMN_MT_VC1}, {"vc-1", ZCMN_MT_VC1},
    {"VP80", ZCMN_MT_VP8},
    {"hvc1", ZCMN_MT_HEVC}, {"hvcC", ZCMN_MT_HEVC}, {"zmhC", ZCMN_MT_HEVC},
};

// The video table has these two codes as well, for MPEG-4, so the caller has to know which meaning
// it is asking for.
constexpr Mapping protection_types[] = {{"DIVX", ZCMN_MT_DRM_DIVX}, {"divx", ZCMN_MT_DRM_DIVX}};

constexpr Mapping subtitle_types[] = {
    {"TX3G", ZCMN_MT_TX3G}, {"tx3g", ZCMN_MT_TX3G}, {"SBTL", ZCMN_MT_TX3G}, {"sbtl", ZCMN_MT_TX3G},
    {"ZSRT", ZCMN_MT_SRT}, {"ZASS", ZCMN_MT_ASS}, {"ZSSA", ZCMN_MT_SSA},
};
// clang-format on

zcmn_mt look_up(std::span<const Mapping> table, uint32_t identifier, zcmn_mt unknown) {
  for (const Mapping& mapping : table) {
    if (mapping.identifier.value == identifier) return mapping.type;
  }
  return unknown;
}

}  // namespace
}  // namespace vemo

using namespace vemo;

zcmn_mt zcmn_fcc2mt_aud(uint32_t identifier) {
  return look_up(audio_types, identifier, ZCMN_MT_AUDIO_UNKNOWN);
}

zcmn_mt zcmn_fcc2mt_vid(uint32_t identifier) {
  return look_up(video_types, identifier, ZCMN_MT_VIDEO_UNKNOWN);
}

zcmn_mt zcmn_fcc2mt_drm(uint32_t identifier) {
  return look_up(protection_types, identifier, ZCMN_MT_DRM_UNKNOWN);
}

zcmn_mt zcmn_fcc2mt_sub(uint32_t identifier) {
  return look_up(subtitle_types, identifier, ZCMN_MT_SUBTITLE_UNKNOWN);
}

// Each table's own unknown value marks a miss and sends the search on; a code found nowhere comes
// back as ZCMN_MT_SUBTITLE_UNKNOWN. "DIVX" stops at the video table with ZCMN_MT_MPEG4, while
// zcmn_fcc2mt_drm gives ZCMN_MT_DRM_DIVX for it.
zcmn_mt zcmn_fcc2mt(uint32_t identifier) {
  if (const zcmn_mt type = zcmn_fcc2mt_aud(identifier); type != ZCMN_MT_AUDIO_UNKNOWN) return type;
  if (const zcmn_mt type = zcmn_fcc2mt_vid(identifier); type != ZCMN_MT_VIDEO_UNKNOWN) return type;
  if (const zcmn_mt type = zcmn_fcc2mt_drm(identifier); type != ZCMN_MT_DRM_UNKNOWN) return type;
  return zcmn_fcc2mt_sub(identifier);
}
