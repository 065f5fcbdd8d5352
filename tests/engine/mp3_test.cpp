/*
 * Encodes the designed song in several kinds of MPEG audio and expects its highlight from each.
 */
#include "engine_support.h"

namespace vemo::test {
namespace {

TEST(Mp3Pipeline, FindsTheDesignedHighlightAtAConstantBitRateBehindALargeCover) {
  // Random pixels hardly compress, so the cover becomes a tag of megabytes that has to be passed
  // before the first audio frame.
  expect_designed_highlight(
      "cover.mp3",
      "ffmpeg -f lavfi -i 'nullsrc=1000x1000,geq=random(0)*255' -frames:v 1 cover.png && "
      "lame --quiet -t -q 9 --resample 22.05 -b 64 --ti cover.png $IN $OUT");
}

TEST(Mp3Pipeline, FindsTheDesignedHighlightAtAVariableBitRate) {
  expect_designed_highlight("vbr.mp3", "lame --quiet -q 9 -V 4 $IN $OUT");
}

TEST(Mp3Pipeline, FindsTheDesignedHighlightInMono) {
  expect_designed_highlight("mono.mp3", "ffmpeg -i $IN -af 'pan=mono|c0=c0' -ar 22050 -b:a 48k $OUT");
}

TEST(Mp3Pipeline, FindsTheDesignedHighlightInLayerII) {
  expect_designed_highlight("designed.mp2", "ffmpeg -i $IN -ar 24000 -b:a 96k $OUT");
}

}  // namespace
}  // namespace vemo::test
