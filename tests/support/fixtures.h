// Test input: files made by general-purpose programs when the tests run, and the test vectors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "vemo/file_access.h"

namespace vemo::test {

using ByteVector = std::vector<uint8_t>;

// The path of a file that the bash `command` writes to "$OUT", which ends in `name`. The command runs in a
// scratch folder, where ffmpeg is quiet. The file is made once for each command, and kept for all tests and
// presets.
std::string made(const std::string& name, const std::string& command);

// A file with these bytes, for handing them to a program.
std::string saved(const std::string& name, Bytes bytes);

// What a bash command prints; it is run once, as by made().
std::string output_of(const std::string& command);

// A path that is this test's own, for files it writes. It is removed when the program ends.
std::string scratch_path(const std::string& name);

// A file of the source tree.
std::string source_path(const std::string& relative);

// A song of drascula-music (Vorbis, stereo, 44.1 kHz), as shipped.
std::string song(int track);

// 150 s of 16-bit stereo WAV, whose left channel has its highlight at designed_highlight_ms and whose right
// channel has one elsewhere.
std::string designed_song();
inline constexpr int64_t designed_highlight_ms = 48600;

// A file of the test vectors, such as "flac/subset-39.flac". A test that uses one starts with
// REQUIRE_VECTORS().
std::string vector_path(const std::string& relative);
// The files of a family whose names end in `suffix`, sorted.
std::vector<std::string> vector_paths(const std::string& family, const std::string& suffix = "");
bool have_vectors();
bool is_ci();

#define REQUIRE_VECTORS()                                                                 \
  if (!::vemo::test::have_vectors()) {                                                    \
    ASSERT_FALSE(::vemo::test::is_ci()) << "CI needs the test vectors";                   \
    GTEST_SKIP() << "No test vectors: set VEMO_TEST_VECTORS to the folder that has them"; \
  }

ByteVector read_file(const std::string& path);

// The library's own table for a file on disk.
class DiskFile {
 public:
  explicit DiskFile(const std::string& path);
  DiskFile(const DiskFile&) = delete;
  ~DiskFile() { zcmn_mfal_deinit(&table_); }
  const zcmn_mfal* table() const { return &table_; }

 private:
  zcmn_mfal table_{};
};

}  // namespace vemo::test
