/*
 * Checks how identifiers become media types and how a key frame is told from the bytes of a frame.
 * Frames encoded by ffmpeg try both answers of the key frame test, and short hand-made headers,
 * cut at each length, show that it says no until the deciding byte is there.
 */
#include "vemo/media_type.h"

#include "support/fixtures.h"

namespace vemo::test {
namespace {

// DIVX is 102 in the general lookup although the DRM lookup gives 1100, and Mp4a does not get the
// 306 of mp4a, so case counts.
TEST(MediaType, TablesAreTriedInOrder) {
  const std::pair<uint32_t, zcmn_mt> cases[] = {
      {0x55, 305},           {0x2674F, 323},         {fourcc("mp4a"), 306}, {0x31637661, 104},
      {fourcc("DIVX"), 102}, {fourcc("tx3g"), 3006}, {fourcc("Mp4a"), 3199}};
  for (const auto& [identifier, type] : cases) EXPECT_EQ(zcmn_fcc2mt(identifier), type) << identifier;
  EXPECT_EQ(zcmn_fcc2mt_drm(fourcc("DIVX")), 1100);
  EXPECT_EQ(zcmn_fcc2mt_aud(0), 499);
  EXPECT_EQ(zcmn_fcc2mt_vid(0), 299);
  EXPECT_EQ(zcmn_fcc2mt_drm(0), 1299);
}

TEST(KeyFrame, AgreesWithTheEncoderOfRealFrames) {
  const std::pair<const char*, zcmn_mt> codecs[] = {
      {"mpeg4", ZCMN_MT_MPEG4}, {"h263", ZCMN_MT_H263}, {"h263p", ZCMN_MT_H263},  {"libx264", ZCMN_MT_H264},
      {"wmv1", ZCMN_MT_WMV1},   {"wmv2", ZCMN_MT_WMV2}, {"msmpeg4", ZCMN_MT_DIV3}};
  for (const auto& [codec, type] : codecs) {
    for (const int index : {0, 1}) {
      // ffmpeg numbers the frames from 0; the mv keeps either frame 0, a key frame, or frame 1,
      // which is not.
      const ByteVector frame = read_file(
          made("frame", std::string("ffmpeg -f lavfi -i testsrc=s=176x144:d=0.2 -pix_fmt yuv420p -c:v ") +
                            codec + " -f image2 -start_number 0 %d; mv " + std::to_string(index) + " $OUT"));
      EXPECT_EQ(zcmn_is_vkeyfrm(type, frame.data(), std::ssize(frame)), index == 0) << codec << " " << index;
    }
  }
}

TEST(KeyFrame, ACutOffHeaderDecidesNothing) {
  const struct {
    zcmn_mt type;
    ByteVector frame;
  } key_frames[] = {
      {ZCMN_MT_MPEG4, {9, 0, 0, 1, 0xB6, 0x36}},
      {ZCMN_MT_MPEG4, {0, 0, 0x80, 0x02, 0x08}},
      {ZCMN_MT_H263, {0, 0, 0x80, 0x02, 0x1C, 0x80, 0xFF, 0x03}},
      {ZCMN_MT_H263_VARIANT, {0, 0, 0x84, 0, 0, 0xFF, 0x1F}},
      {ZCMN_MT_H263_VARIANT, {0, 0, 0x84, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
      {ZCMN_MT_H264, {0, 0, 1, 0x67, 0, 0, 1, 0x65}},
      {ZCMN_MT_WMV2, {0x7F}},
  };
  for (const auto& [type, frame] : key_frames) {
    // Begins with the empty frame. The last byte of a row must be the one that decides: with a
    // spare byte behind it, the cut before the end would already be a key frame.
    for (size_t size = 0; size <= frame.size(); ++size) {
      const ByteVector part(frame.begin(), frame.begin() + size);
      EXPECT_EQ(zcmn_is_vkeyfrm(type, part.data(), size), size == frame.size()) << type << " " << size;
    }
  }
}

}  // namespace
}  // namespace vemo::test
