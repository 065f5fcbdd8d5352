// The library as it is shipped: libvemo.so, its headers, its Java class and its two programs.

#include <sys/wait.h>

#include <cinttypes>
#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "support/fixtures.h"
#include "support/pcm.h"

namespace vemo::test {
namespace {

const std::string build = VEMO_BUILD_FOLDER;

std::string read_text(const std::string& path) { return std::string(text_of(read_file(path))); }

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The command runs inside the scratch folder, so bare names such as pcm or root lie there. The
// parentheses make the redirections cover a whole chain of commands. Each run overwrites out and
// err, which is why both are read at once into the Outcome.
Outcome run(const std::string& command) {
  const int status = std::system(("cd " + scratch_path("") + " && (" + command + ") >out 2>err").c_str());
  return {WEXITSTATUS(status), read_text(scratch_path("out")), read_text(scratch_path("err"))};
}

// Collects the first group of each match; as a set, the result has neither order nor duplicates.
// The expression needs a name because the iterators keep pointing to it.
std::set<std::string> matches(const std::string& text, const char* pattern) {
  const std::regex expression(pattern);
  return {std::sregex_token_iterator(text.begin(), text.end(), expression, 1), {}};
}

// Returns a command that ends in a space, ready for arguments. The classes go to the scratch
// folder, where java is then started and looks for them. -Werror lets no compiler warning pass,
// and -Xcheck:jni makes the machine check the native code's use of JNI.
std::string java(const std::string& main_file, const std::string& main_class) {
  return "javac -Xlint:all -Werror -d . " + source_path("java/com/nuvaris/audio/Vemo.java ") +
         source_path(main_file) + " && java -Xcheck:jni -Djava.library.path=" + build + "/lib " + main_class +
         " ";
}

TEST(Product, AJavaMachineDrivesEveryNativeMethod) {
  const auto silence = [](const char* seconds) {
    // -D turns off dither, which would put noise into the silence.
    return " " + made("silence.wav", std::string("sox -D -n -b 16 -c 1 -r 44100 $OUT trim 0 ") + seconds);
  };
  const Outcome outcome = run(java("tests/product/BindingCheck.java", "BindingCheck") + designed_song() +
                              silence("600") + silence("45") + " " + source_path("dev"));
  // Compared whole, so any other line on standard output fails the test. The messages below are
  // only searched for, since the order and the rest of the error output are left open.
  EXPECT_EQ(outcome.out, "done\n") << outcome.err;
  for (const char* line :
       {"vemo_jni: vemo_deinit() is failed. error=-1\n", "vemo_init(mode:0) is failed. error=-4\n",
        "vemo_init(mode:2) is failed. error=-3\n", "vemo_init is failed. already opened. \n",
        "extract () is failed. error=-5\n"}) {
    EXPECT_NE(outcome.err.find(line), std::string::npos) << line;
  }
}

TEST(Product, TheExamplesOfTheReadmeRunAgainstAnInstalledLibrary) {
  const std::string readme = read_text(source_path("README.md"));
  for (const char* example : {"examples/highlight.c", "examples/Highlight.java"}) {
    // The readme must quote each example word for word, so a change to one has to be made in both.
    EXPECT_NE(readme.find(read_text(source_path(example))), std::string::npos) << example;
  }
  // Installs into the scratch folder and builds the example against that copy, so a file left out
  // of the installation shows up here. The braces send what cmake prints to the error output;
  // otherwise it would stand before the one line expected in out.
  const Outcome c = run("{ cmake --install " + build + " --prefix root && cmake -G Ninja -B example -S " +
                        source_path("examples") +
                        " -DCMAKE_PREFIX_PATH=$PWD/root && cmake --build example; } >&2 && "
                        "example/highlight " +
                        designed_song());
  EXPECT_EQ(c.out, "48600 ms\n") << c.err;
  // The Java example loads the library from the build folder, not from the installed copy.
  const Outcome from_java = run(java("examples/Highlight.java", "Highlight") + designed_song());
  EXPECT_EQ(from_java.out, "48600 ms\n") << from_java.err;
}

TEST(Product, ExportsExactlyWhatItsHeadersDeclareAndEachCompilesAlone) {
  // Neither a header nor the Java class declares this one, as the Java machine looks it up by
  // name.
  std::set<std::string> declared = {"JNI_OnLoad"};
  for (const auto& header : std::filesystem::directory_iterator(source_path("include/vemo"))) {
    for (const char* compiler : {"gcc -x c -std=c99", "g++ -x c++ -std=c++11"}) {
      const Outcome outcome =
          run("echo '#include \"" + header.path().string() + "\"\nint x;' | " + compiler +
              " -Wall -Wextra -pedantic -Werror -fsyntax-only -I" + source_path("include") + " -");
      EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    // Takes the last word before the first bracket or semicolon: VEMO_API int f(int a); gives f.
    // The macro must begin a line other than the first, and its name must be followed by a space.
    declared.merge(matches(read_text(header.path()), R"(\nVEMO_API [^(;]*?(\w+)[(;[])"));
  }
  for (const std::string& method :
       matches(read_text(source_path("java/com/nuvaris/audio/Vemo.java")), R"(native \w+ (\w+))")) {
    // JNI writes an underscore in a method name as _1, so a method a_b is exported as
    // Java_com_nuvaris_audio_Vemo_a_1b.
    declared.insert("Java_com_nuvaris_audio_Vemo_" + std::regex_replace(method, std::regex("_"), "_1"));
  }
  // The name is the last word of each line that nm prints. Comparing the sets finds both an export
  // nobody declares and a declaration without an export.
  EXPECT_EQ(matches(run("nm -D --defined-only " + build + "/lib/libvemo.so").out, R"((\S+)\n)"), declared);
}

TEST(Product, HighlightExplainsEachRefusalAndGoesOn) {
  ByteVector noise(3000);
  // The fixed seed gives the same 3000 bytes in each run, so the refusal does not depend on
  // chance.
  std::generate(noise.begin(), noise.end(), std::mt19937(1));
  const std::pair<std::string, const char*> refusals[] = {
      {"/nonexistent.mp3", "it cannot be opened"},
      {source_path("src"), "it cannot be opened"},  // only regular files are opened
      {saved("empty.mp3", {}), "it is empty"},
      {saved("noise.mp3", noise), "it is not in a supported audio format"},
  };
  for (const auto& [path, reason] : refusals) {
    // The refused file comes first, so the line for the song proves that the program went on. The
    // status is 1 all the same.
    const Outcome outcome = run(build + "/bin/vemo-highlight " + path + " " + designed_song());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "48600\t150000\t" + designed_song() + "\n");
    EXPECT_NE(outcome.err.find("Cannot analyse " + path + ": " + reason), std::string::npos) << outcome.err;
  }
  const Outcome quiet = run(build + "/bin/vemo-highlight " + designed_song());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_NE(run("VEMO_VERBOSE=1 " + build + "/bin/vemo-highlight " + designed_song()).err, "");
}

TEST(Product, NoTestVectorHarmsHighlightWhateverItsName) {
  REQUIRE_VECTORS();
  for (const std::string& path : vector_paths("")) {
    // The link hides the file's name and suffix, so the format has to be found from the bytes. -f
    // replaces the link of the round before.
    const Outcome outcome =
        run("ln -sf '" + path + "' song.bin && " + build + "/bin/vemo-highlight song.bin");
    // 0 and 1 are the program's own answers; the shell reports a program ended by a signal as a
    // number above 128.
    EXPECT_LE(outcome.status, 1) << path;
    EXPECT_EQ(outcome.out.ends_with("\tsong.bin\n"), outcome.status == 0) << path;
  }
}

TEST(Product, DecodeWritesThePcmOfEachFormat) {
  // The options keep out what makes the output of two decoders differ: noise substitution fills
  // bands with random values, and a Xing header or an edit list can tell a decoder to drop
  // samples. An infinite ratio demands equal samples.
  const struct {
    const char* name;
    const char* options;
    int bits;
    double snr_db;
    int lead = 0;  // samples of each channel by which ours start earlier
  } cases[] = {
      {"a.wav", "", 16, INFINITY},
      {"a.wav", "", 24, INFINITY},
      {"a.flac", "-sample_fmt s32", 24, INFINITY},
      {"a.mp3", "-write_xing 0", 16, 60},
      {"a.aac", "-aac_pns 0", 16, 60},
      {"a.m4a", "-aac_pns 0 -use_editlist 0", 16, 60},
      {"a.mp4", "-c:a libmp3lame -use_editlist 0", 16, 60},
      {"a.wma", "-c:a wmav2 -b:a 128k", 16, 60, 2048},  // by a frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = made(c.name, "ffmpeg -ss 60 -t 2 -i " + song(2) + " " + c.options + " $OUT");
    const std::string bits = std::to_string(c.bits);
    const Outcome outcome = run(build + "/bin/vemo-decode --bits " + bits + " " + path + " pcm");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const Samples decoded = read_pcm(scratch_path("pcm"), c.bits);
    const Samples reference = ffmpeg_pcm(path, c.bits);
    EXPECT_EQ(outcome.out, "44100 2 " + bits + " " + std::to_string(decoded.size() / 2) + "\n");
    // The sizes count both channels, so 4096 allows 2048 samples of each. That is just what the
    // lead of the last case needs.
    EXPECT_NEAR(decoded.size(), reference.size(), c.snr_db == INFINITY ? 0 : 4096);
    // Samples are interleaved, so a lead of 2048 skips 4096 values before the two are compared.
    EXPECT_GE(difference(SampleSpan(decoded).subspan(2 * c.lead), reference).snr_db, c.snr_db);
  }
}

// Its configuration sets dependsOnCoreCoder and ends before the delay: only scalable layers have a core
// coder.
TEST(Product, DecodeWritesAnLcStreamThatSetsDependsOnCoreCoder) {
  REQUIRE_VECTORS();
  const std::string path = vector_path("wild/aac-lc-depends-on-core-coder.m4a");
  const Outcome outcome = run(build + "/bin/vemo-decode " + path + " pcm");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Samples decoded = read_pcm(scratch_path("pcm"), 16);
  const Samples reference = ffmpeg_pcm(path);
  // No tolerance here: the printed count must be the reference's own.
  EXPECT_EQ(outcome.out, "44100 2 16 " + std::to_string(reference.size() / 2) + "\n");
  ASSERT_EQ(decoded.size(), reference.size());
  EXPECT_GE(difference(decoded, reference).snr_db, 60);
}

TEST(Product, DecodeStopsWhereTheRateOrTheChannelsChange) {
  REQUIRE_VECTORS();
  const std::string first = made("a.mp3", "ffmpeg -f lavfi -i sine=d=2:r=44100 -write_xing 0 $OUT");
  // Without an ID3 tag the first frame of this file follows right after the last frame of the
  // other once they are joined.
  const std::string second =
      made("b.mp3", "ffmpeg -f lavfi -i sine=d=2:r=48000 -write_xing 0 -id3v2_version 0 $OUT");
  // Counted rather than computed, since the encoder adds delay and padding: 2 s at 44100 Hz are
  // 88200 samples, or 76.6 frames of 1152, and the file holds more.
  const int64_t first_frames = std::stoll(
      output_of("ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " + first));
  const struct {
    std::string path;
    int64_t samples;  // of the first rate and channel count
    int64_t shortfall = 0;
  } cases[] = {
      // The reader takes a frame whose successor has another rate for a false sync.
      {made("rate-change.mp3", "cat " + first + " " + second + " >$OUT"), first_frames * 1152, 1152},
      {vector_path("mpegaudio/l3-he_mode.mp3"), 10 * 1152},  // mono, then stereo
      // Mono, then stereo; a frame above the stated maximum size is passed over.
      {vector_path("flac/uncommon-02-channels-increase.flac"), 36 * 4096, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = run(build + "/bin/vemo-decode " + c.path + " pcm");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "Decoding stopped where the sample rate or the channel count changes in " + c.path + ".\n");
    int64_t samples = 0;
    // The result is 1 only if the text before the number matched too, so this also checks the
    // rate, the single channel and the 16 bits.
    ASSERT_EQ(std::sscanf(outcome.out.c_str(), "44100 1 16 %" SCNd64 "\n", &samples), 1) << outcome.out;
    EXPECT_LE(samples, c.samples);
    // For the FLAC case, 36 * 4096 = 147456 samples are the most and 143360 the least that pass.
    EXPECT_GE(samples, c.samples - c.shortfall);
    // One channel of 16 bits takes 2 bytes per sample, so nothing from after the change may be in
    // the file.
    EXPECT_EQ(std::filesystem::file_size(scratch_path("pcm")), 2 * samples);
  }
}

TEST(Product, DecodeWritesNothingOfAStreamThatNeedsAToolTheDecoderLacks) {
  for (const char* name : {"main.aac", "main.m4a"}) {
    SCOPED_TRACE(name);
    const std::string path =
        made(name, "ffmpeg -t 2 -i " + song(2) + " -c:a aac -profile:a aac_main -aac_pred 1 $OUT");
    const Outcome outcome = run(build + "/bin/vemo-decode " + path + " pcm");
    EXPECT_EQ(outcome.status, 1);
    // Not even the line with rate, channels and count may appear, as no sample was decoded.
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("needs a tool that the decoder does not have"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(read_file(scratch_path("pcm")).empty());
  }
}

}  // namespace
}  // namespace vemo::test
