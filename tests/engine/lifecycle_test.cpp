/*
 * Exercises the public calls around an analysis, from opening a song to closing it, together with
 * the configuration, the file table and the recognition of file types. The songs are mostly
 * silence at a low rate, so that long ones stay cheap to make. The configuration is shared by the
 * whole process, so a test that changes it must put the defaults back before the next one runs.
 */
#include <sys/prctl.h>
#include <sys/stat.h>

#include <cmath>

#include "common/file.h"
#include "engine/thread.h"
#include "engine_support.h"
#include "support/byte_builder.h"
#include "support/memory_file.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// -n makes sox start from no input and -D turns off dither, which would otherwise add noise to the
// silence. 600 s at 2000 Hz take only about 2.4 MB.
std::string silence(int seconds, int rate) {
  return made("silence.wav",
              "sox -D -n -b 16 -c 1 -r " + std::to_string(rate) + " $OUT trim 0 " + std::to_string(seconds));
}

TEST(Lifecycle, EachCallAnswersForItsState) {
  const LogCapture log;
  Song song = open_song(silence(600, 2000));
  vemo_ctx* context = song.get();
  vemo_info info = {};
  EXPECT_EQ(vemo_get_info(context, &info), VEMO_WRONG_STATE);
  // Quitting before the start is accepted and leaves the song ready to be extracted.
  EXPECT_EQ(vemo_quit(context), VEMO_OK);
  EXPECT_EQ(vemo_get_stat(context), VEMO_STATE_READY);
  EXPECT_EQ(vemo_is_extractable(context), VEMO_OK);

  ASSERT_EQ(vemo_extract(context), VEMO_OK);
  // A song can be extracted once: the second call is refused whether the workers are still running
  // or have already finished.
  EXPECT_EQ(vemo_extract(context), VEMO_WRONG_STATE);
  EXPECT_EQ(vemo_is_extractable(context), VEMO_UNSUPPORTED);
  ASSERT_EQ(wait_for_end(context), VEMO_STATE_FINISHED);
  EXPECT_EQ(vemo_quit(context), VEMO_OK);
  // The state is checked here as well, but a null target yields 1 instead of VEMO_OK.
  EXPECT_EQ(vemo_get_info(context, nullptr), 1);
  EXPECT_EQ(vemo_get_info(context, &info), VEMO_OK);
  EXPECT_EQ(info.highlight_ms, 20);
  // The song lasts 600 s, yet the duration reported stops at eight minutes.
  EXPECT_EQ(info.duration_ms, 480000);
  EXPECT_EQ(info.record_count, 0U);

  // The log names the context by its address as a signed decimal, which has to be taken before the
  // reset closes the song.
  const std::string id = std::to_string(reinterpret_cast<intptr_t>(context));
  song.reset();
  // Comparing the whole text also proves that the refused calls above logged nothing.
  EXPECT_EQ(log.text(), "change mode to VEMO_FAST ( hz:2000)\nvemo_init (" + id +
                            ", mt:2006). \nvemo_deinit(" + id + ") \n");

  for (const auto call : {vemo_is_extractable, vemo_extract, vemo_get_stat, vemo_quit, vemo_deinit}) {
    EXPECT_EQ(call(nullptr), VEMO_BAD_HANDLE);
  }
}

TEST(Lifecycle, ASongOfOneMinuteHasNoHighlight) {
  EXPECT_EQ(vemo_is_extractable(open_song(silence(60, 2000)).get()), VEMO_UNSUPPORTED);
  EXPECT_EQ(vemo_is_extractable(open_song(silence(61, 2000)).get()), VEMO_OK);
  const Analysis analysis = analyse_song(silence(60, 2000));
  // Too short a song gives 0, unlike the -1 of a song without windows.
  EXPECT_EQ(analysis.highlight_ms, 0);
  EXPECT_EQ(analysis.duration_ms, 60000);
}

TEST(Lifecycle, ModeOneAnalysesOnlyUpTo16Kilohertz) {
  EXPECT_EQ(vemo_extract(open_song(silence(1, 16000), nullptr, 1).get()), VEMO_OK);
  // The refusal comes from vemo_extract(), not from opening: a null context would have given
  // VEMO_BAD_HANDLE. Each song here is closed at the end of its statement, so a successful start
  // is followed at once by a close.
  EXPECT_EQ(vemo_extract(open_song(silence(1, 16001), nullptr, 1).get()), VEMO_WRONG_STATE);
  EXPECT_EQ(vemo_extract(open_song(silence(1, 16001), nullptr, 2).get()), VEMO_OK);
}

TEST(Lifecycle, RefusalsHaveTheirCodesAndLogLines) {
  const std::string good = silence(1, 2000);
  // Extra slashes at the front of an absolute path lead to the same file, so only the length
  // differs. A path of 511 characters is accepted and one of 512 is not. The length must not be
  // less than that of the path, or the unsigned subtraction wraps.
  const auto padded = [&](size_t length) { return std::string(length - good.size(), '/') + good; };
  const std::string pipe = scratch_path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), S_IRUSR | S_IWUSR), 0);
  // Fifteen bytes are too few to read, while sixteen suffice to look for a type, so the two short
  // files fail with different codes.
  const struct {
    std::string path;
    int32_t error;
    const char* line;
  } cases[] = {
      {padded(511), VEMO_OK, "vemo_init ("},
      {padded(512), VEMO_UNSUPPORTED, "zcmn_mfal_init() failed\n"},
      {"/nonexistent/song.wav", VEMO_CANNOT_OPEN, "vemo_init() fail. err code (-7) \n"},
      {saved("short", ByteVector(15)), VEMO_READ_FAILED, "vemo_init() fail. err code (-6) \n"},
      {saved("zeros", ByteVector(16)), VEMO_UNSUPPORTED, "unknown file type (2199)\n"},
      // Not regular files. Opening a pipe that nobody writes to must not wait for a writer.
      {pipe, VEMO_CANNOT_OPEN, "vemo_init() fail. err code (-7) \n"},
      {"/dev/zero", VEMO_CANNOT_OPEN, "vemo_init() fail. err code (-7) \n"},
      {scratch_path(""), VEMO_CANNOT_OPEN, "vemo_init() fail. err code (-7) \n"},
  };
  // Declared after the cases, so their strings exist both when it is built and when it is
  // destroyed.
  const LeakCheck leak_check;
  for (const auto& c : cases) {
    const Analysis analysis = analyse_song(c.path);
    EXPECT_EQ(analysis.error, c.error) << c.path;
    EXPECT_NE(analysis.log.find(c.line), std::string::npos) << analysis.log;
  }
  int32_t error = 0;
  const vemo_open_param no_path = {};
  EXPECT_EQ(vemo_init(&no_path, &error), nullptr);
  EXPECT_EQ(error, VEMO_BAD_HANDLE);
  zcmn_mfal table;
  EXPECT_EQ(zcmn_mfal_init(&table, nullptr), -1);
  EXPECT_EQ(zcmn_mfal_init(nullptr, good.c_str()), -1);
}

TEST(Lifecycle, TheMeasuredPowersTakeTheSameBlocksWhateverTheLength) {
  // The blocks are counted while the song is still open and so still holds its powers. At a hop of
  // 0.6 s, 480 s give about 800 windows and 120 s about 200, so one allocation for each window
  // would show as a difference.
  const auto blocks_held_when_finished = [](int seconds) {
    const Song song = open_song(silence(seconds, 2000));
    EXPECT_EQ(vemo_extract(song.get()), VEMO_OK);
    EXPECT_EQ(wait_for_end(song.get()), VEMO_STATE_FINISHED);
    return Resources::in_use().heap_blocks;
  };
  EXPECT_EQ(blocks_held_when_finished(480), blocks_held_when_finished(120));
}

TEST(Config, BeforeAnyOpenItReadsAsTheDefaultsAndOneWordCanBeChanged) {
  vemo_cfg config = vemo_get_config();
  EXPECT_EQ(config.magic, 0x56454D4FU);
  EXPECT_EQ(config.hop_seconds, 0.6F);
  EXPECT_EQ(config.window_seconds, 1.2F);
  EXPECT_EQ(config.worker_count, 4);

  // Starting from the configuration just read leaves its other words as they were.
  config.worker_count = 2;
  vemo_set_config(config);
  EXPECT_EQ(analyse_song(small_song()).state, VEMO_STATE_FINISHED);
  // Restores the defaults by hand, because later tests read them back, such as the hop of 0.6 and
  // the 40 in reserved0[1].
  vemo_set_config(vemo_cfg{0, 0.6F, 1.2F, {30, 40, 12, 4}, 4, {4, 4, 4, 4, 4, 4, 4, 4}});
}

TEST(Config, UnusableValuesAreRefusedAtInit) {
  // Besides zeros and negatives these cover a window shorter than its hop, one that is too long,
  // and values that are not finite. NaN makes every ordered comparison false, so a check that only
  // asks whether the hop is too small would let it through.
  const struct {
    float hop, window;
    int workers;
  } cases[] = {{0, 0, 0}, {0.6F, 1.2F, 0}, {0, 1.2F, 4}, {-1, 1.2F, 4},
               {2, 1, 4}, {0.6F, 40, 4},   {NAN, 1, 4},  {1, INFINITY, 4}};
  for (const auto& c : cases) {
    const ScopedConfig config(c.hop, c.window, c.workers);
    EXPECT_EQ(analyse_song(small_song()).error, VEMO_UNSUPPORTED)
        << c.hop << " " << c.window << " " << c.workers;
  }
}

TEST(Config, WorkersLeaveEachSegmentOfTheShortestSongFourWindows) {
  // The shortest song is taken as 60 s. Twelve workers get 5 s each, enough for four windows of
  // 1.2 s (4.8 s); thirteen get 4.6 s, which is too little. With windows of 2.4 s the need is 9.6
  // s: six workers get 10 s, seven only 8.6 s.
  const struct {
    float window;
    int workers;
    int32_t error;
  } cases[] = {{1.2F, 12, VEMO_OK},
               {1.2F, 13, VEMO_UNSUPPORTED},
               {1.2F, 64, VEMO_UNSUPPORTED},
               {2.4F, 6, VEMO_OK},
               {2.4F, 7, VEMO_UNSUPPORTED}};
  for (const auto& c : cases) {
    const ScopedConfig config(0.6F, c.window, c.workers);
    const Analysis analysis = analyse_song(small_song());
    EXPECT_EQ(analysis.error, c.error) << c.window << " " << c.workers;
    EXPECT_EQ(analysis.state, c.error == VEMO_OK ? VEMO_STATE_FINISHED : 0);
  }
}

TEST(Config, AnOpenSongKeepsItsOwn) {
  const Song song = open_song(designed_song());
  EXPECT_EQ(vemo_get_config().hop_seconds, 0.6F);
  EXPECT_EQ(vemo_get_config().reserved0[1], 40);

  // These values would be refused by vemo_init(), but setting them is not checked. The song was
  // opened before, so it must still find its highlight with the hop and window of that moment.
  const ScopedConfig config(5, 7, 64);
  EXPECT_EQ(vemo_get_config().worker_count, 64);
  EXPECT_EQ(vemo_get_config().magic, 0x56454D4FU);
  vemo_extract(song.get());
  wait_for_end(song.get());
  vemo_info info = {};
  vemo_get_info(song.get(), &info);
  EXPECT_EQ(info.highlight_ms, designed_highlight_ms);
}

TEST(Threads, Helpers) {
  char name[16] = {};
  // A thread name holds 15 characters and a terminator, so the 19 letters lose their first four.
  // PR_GET_NAME reads the name of the calling thread, hence the query inside the same thread.
  std::thread([&] {
    engine::set_thread_name("abcdefghijklmnopqrs");
    prctl(PR_GET_NAME, name);
  }).join();
  EXPECT_STREQ(name, "efghijklmnopqrs");
  // Mind the ends of the range: 1 and 0x80000000 are answered with false, while 2 and 0x40000000
  // are the outermost values accepted here.
  for (const uint32_t value : {0U, 1U, 3U, 0x80000000U}) EXPECT_FALSE(engine::ispowoftwo(value));
  for (const uint32_t value : {2U, 0x40000000U}) EXPECT_TRUE(engine::ispowoftwo(value));
}

TEST(FileTable, CreatesTruncatesAndReachesBeyondFourGigabytes) {
  const LeakCheck leak_check;
  const DiskFile disk(scratch_path("created"));
  File file;
  // Mode 0x12 does not create a missing file.
  EXPECT_FALSE(file.open(*disk.table(), 0x12));
  ASSERT_TRUE(file.open(*disk.table(), ZCMN_MFAL_CREATE));
  // 5 GiB does not fit in 32 bits, so a narrowed offset would show. Skipping past the end before
  // writing leaves a hole on file systems that support them, so the file takes little space.
  constexpr int64_t far = int64_t{5} << 30;
  ASSERT_TRUE(file.skip(far) && file.write(bytes_of("tail")));

  ASSERT_TRUE(file.open(*disk.table(), 0x12));
  ASSERT_TRUE(file.seek(far + 1));
  EXPECT_EQ(file.size(), far + 4);
  // The table's own skip moves forward only: it refuses zero as well as a negative distance.
  for (const int64_t distance : {0, -1}) EXPECT_EQ(disk.table()->skip(file.handle(), &distance), -1);
  EXPECT_FALSE(file.seek(-1));
  // A refused seek leaves the position where it was.
  EXPECT_EQ(file.tell(), far + 1);
  uint8_t text[8] = {};
  // Three bytes remain after far + 1, and a read across the end returns that count instead of
  // failing.
  EXPECT_EQ(file.read(text), 3);
  EXPECT_TRUE(has_text(text, "ail"));
  EXPECT_FALSE(file.write(text));

  ASSERT_TRUE(file.open(*disk.table(), ZCMN_MFAL_CREATE));
  EXPECT_EQ(file.size(), 0);
}

// Ten bytes of header, then the body. The size is stored seven bits to a byte, so 300 becomes 2
// and 44 (2 * 128 + 44). Only the two low bytes are written, which limits the size to 16383.
ByteBuilder id3_tag(int size) {
  return ByteBuilder().text("ID3\3").fill(4).u8(size >> 7).u8(size & 0x7F).fill(size);
}

// The length has to agree with what the header says, because the next header is expected there.
// The ADTS header used below, for example, carries a frame length of 100.
ByteBuilder frames(uint64_t header, int header_bytes, int length, int count) {
  ByteBuilder bytes;
  while (count-- > 0) bytes.be(header, header_bytes).fill(length - header_bytes);
  return bytes;
}

TEST(Probes, RecogniseByContent) {
  const auto mp3 = [](int count) { return frames(0xFFFB9000, 4, 417, count); };
  const auto adts = [](int count) { return frames(0xFFF150800C9FFC, 7, 100, count); };
  // The layers of MPEG audio need two frames in a row, ADTS needs three, and tags may stand
  // between them. The MP3 frames appended to other signatures are bait: a probe that searched on
  // would report MP3. The tag after 32762 bytes has its ten-byte header lying across offset 32768.
  const struct {
    const char* what;
    ByteVector bytes;
    zcmn_mt type;
  } cases[] = {
      {"ASF", ByteBuilder().u64be(0x3026B2758E66CF11).u64be(0xA6D900AA0062CE6C), ZCMN_MT_FILE_ASF},
      {"MP4 without ftyp", ByteBuilder().u32be(16).text("mdat").fill(8), ZCMN_MT_FILE_MP4},
      {"tagged FLAC", id3_tag(300).text("fLaC").append(mp3(3)), ZCMN_MT_FLAC},
      {"Ogg", ByteBuilder().text("OggS").u8(0).u8(2).fill(10), ZCMN_MT_FILE_OGG},
      {"Ogg from mid-stream", ByteBuilder().text("OggS").fill(2).u64le(1).append(mp3(3)),
       ZCMN_MT_FILE_UNKNOWN},
      {"WAV with fmt second", ByteBuilder().text("RIFF....WAVEJUNK"), ZCMN_MT_FILE_UNKNOWN},
      {"tagged ADIF", id3_tag(20).text("ADIF").fill(3), ZCMN_MT_FILE_AAC},
      {"tagged ADTS", id3_tag(20).append(adts(3)), ZCMN_MT_FILE_AAC},
      {"two ADTS frames", adts(2), ZCMN_MT_FILE_UNKNOWN},
      {"ADTS with tags between its frames",
       id3_tag(16000).append(adts(1)).append(id3_tag(300)).append(id3_tag(5)).append(adts(2)),
       ZCMN_MT_FILE_AAC},
      {"two ADTS frames and a tag", adts(2).append(id3_tag(20)), ZCMN_MT_FILE_UNKNOWN},
      {"layer I", frames(0xFFFF1200, 4, 36, 2), ZCMN_MT_MP1},
      {"layer II", frames(0xFFFD8400, 4, 384, 2), ZCMN_MT_MP2},
      {"MPEG-2.5 layer II", frames(0xFFE58400, 4, 768, 3), ZCMN_MT_FILE_UNKNOWN},
      {"MP3 after junk and tags",
       ByteBuilder()
           .fill(9)
           .append(id3_tag(16000))
           .append(id3_tag(16380))
           .append(id3_tag(900))
           .append(mp3(2)),
       ZCMN_MT_MP3},
      {"a tag header across the scan's end", ByteBuilder().fill(32762).append(id3_tag(5)).append(mp3(2)),
       ZCMN_MT_MP3},
      {"a tag header across the file's end", ByteBuilder().fill(20).text("ID3\3"), ZCMN_MT_FILE_UNKNOWN},
      {"a second header at the very end", mp3(1).u32be(0xFFFB9000), ZCMN_MT_FILE_UNKNOWN},
      {"program stream", ByteBuilder().u32be(0x1BA).append(mp3(3)), ZCMN_MT_FILE_UNKNOWN},
      {"transport stream", frames(0x47, 1, 188, 2).append(mp3(3)), ZCMN_MT_FILE_UNKNOWN},
  };
  for (const auto& c : cases) {
    const MemoryFile memory(c.bytes);
    File file;
    ASSERT_TRUE(file.open(*memory.table()));
    zcmn_mt type = 0;
    // An unknown type is still a successful call, and the position must return to the start for
    // whoever reads the file next.
    EXPECT_EQ(vemo_get_file_type(memory.table(), file.handle(), &type), VEMO_OK) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(file.tell(), 0) << c.what;
  }
}

}  // namespace
}  // namespace vemo::test
