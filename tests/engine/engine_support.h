// Driving the engine from the tests.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "common/handle.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "vemo/vemo.h"

namespace vemo::test {

using Song = Scoped<vemo_ctx, vemo_deinit>;

inline Song open_song(const std::string& path, int32_t* error = nullptr, int32_t mode = VEMO_FAST) {
  const vemo_open_param param = {path.c_str(), mode};
  return Song(vemo_init(&param, error));
}

inline Song open_song(const zcmn_mfal* table, int32_t* error = nullptr) {
  const vemo_open_param param = {nullptr, VEMO_FAST};
  return Song(vemo_open_mfal(table, &param, error));
}

inline int wait_for_end(vemo_ctx* song) {
  while (vemo_get_stat(song) == VEMO_STATE_EXTRACTING)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  return vemo_get_stat(song);
}

struct Analysis {
  int32_t error = VEMO_OK;  // of the open
  int state = 0;
  int64_t highlight_ms = -1;
  int64_t duration_ms = -1;
  std::string log;

  bool worker_failed() const { return log.find("goto QUICK_RET") != std::string::npos; }
};

// The whole road, for a path or a file table.
template <typename File>
Analysis analyse_song(
    const File& file, void (*once_open)() = [] {}) {
  const LogCapture log;
  Analysis analysis;
  if (const Song song = open_song(file, &analysis.error)) {
    once_open();
    EXPECT_EQ(vemo_extract(song.get()), VEMO_OK);
    analysis.state = wait_for_end(song.get());
    if (vemo_info info = {}; vemo_get_info(song.get(), &info) == VEMO_OK) {
      analysis.highlight_ms = info.highlight_ms;
      analysis.duration_ms = info.duration_ms;
    }
  }
  analysis.log = log.text();
  return analysis;
}

// A file made from `source` by a command that reads "$IN" and writes "$OUT".
inline std::string converted(const std::string& source, const std::string& name, const std::string& command) {
  return made(name, "IN='" + source + "'; " + command);
}

// Expects the highlight of the designed song, as `command` converts it.
inline void expect_designed_highlight(const std::string& name, const std::string& command,
                                      int64_t tolerance_ms = 1200) {
  SCOPED_TRACE(command);
  const Analysis analysis = analyse_song(converted(designed_song(), name, command));
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED) << analysis.log;
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  EXPECT_NEAR(analysis.highlight_ms, designed_highlight_ms, tolerance_ms);
}

// Just long enough to be analysed, and cheap to decode: 62 s, mono, 16 kHz.
inline std::string small_song() {
  return made("small.wav",
              "ffmpeg -ss 30 -t 62 -i " + song(2) + " -ac 1 -ar 16000 -bitexact -map_metadata -1 $OUT");
}

// Installs a configuration, and the usual one when it goes.
class ScopedConfig {
 public:
  ScopedConfig(float hop, float window, int workers) { vemo_set_config({0, hop, window, {}, workers, {}}); }
  ~ScopedConfig() { vemo_set_config({0, 0.6F, 1.2F, {30, 40, 12, 4}, 4, {4, 4, 4, 4, 4, 4, 4, 4}}); }
};

}  // namespace vemo::test
