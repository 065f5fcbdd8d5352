#pragma once

#include "vemo/media_type.h"

namespace vemo::test {

// One row for each pipeline: every_format_test.cpp runs all of its tests on it.
struct Format {
  const char* name;     // also the extension of its files
  const char* command;  // converts the WAV file "$IN" to "$OUT"
  zcmn_mt file_type;
  const char* thread_name;
};

inline constexpr Format formats[] = {
    {"mp3", "lame --quiet -q 9 -b 32 $IN $OUT", ZCMN_MT_MP3, "VEMOMP3EXTP"},
    {"wav", "cp $IN $OUT", ZCMN_MT_FILE_WAV, "VEMOWAVEXTP"},
    {"aac", "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT", ZCMN_MT_FILE_AAC, "VEMOAACEXTP"},
    {"m4a", "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT", ZCMN_MT_FILE_MP4, "VEMOMP4AEXTP"},
    {"flac", "flac -s -o $OUT $IN", ZCMN_MT_FLAC, "VEMOFLACEXTP"},
    {"wma", "ffmpeg -i $IN -c:a wmav2 -b:a 32k $OUT", ZCMN_MT_FILE_ASF, "VEMOWMAEXTP"},
    {"ogg", "oggenc -Q -s 1 -o $OUT $IN", ZCMN_MT_FILE_OGG, "VEMOOGGEXTP"},
};

}  // namespace vemo::test
