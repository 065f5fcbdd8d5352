// vemo-highlight FILE...: prints START_MS<TAB>ANALYSED_MS<TAB>PATH for each file.

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "vemo/vemo.h"

namespace {

// Each text completes the sentence "Cannot analyse PATH: ..." that main prints, so it starts in
// lower case and has no full stop.
const char* explain_refusal(int32_t error) {
  switch (error) {
    case VEMO_NO_MEMORY: return "there is not enough memory";
    case VEMO_UNSUPPORTED: return "it is not in a supported audio format";
    case VEMO_READ_FAILED: return "it is empty, too short or not a readable file";
    case VEMO_CANNOT_OPEN: return "it cannot be opened, or has no audio stream that can be read";
    default: return "its decoder cannot be set up";
  }
}

// Null, or why there is no result.
const char* print_highlight(const char* path) {
  const vemo_open_param param = {path, VEMO_FAST};
  int32_t error = VEMO_OK;
  // When vemo_init returns null, unique_ptr does not call vemo_deinit, and error holds the reason.
  const std::unique_ptr<vemo_ctx, decltype(&vemo_deinit)> song(vemo_init(&param, &error), vemo_deinit);
  if (!song) return explain_refusal(error);

  constexpr int poll_microseconds = 500;
  // Polls every half millisecond until the state is no longer extracting. Leaving that state does
  // not mean success, so the outcome is judged from vemo_get_info below.
  vemo_extract(song.get());
  while (vemo_get_stat(song.get()) == VEMO_STATE_EXTRACTING) usleep(poll_microseconds);

  vemo_info info = {};
  if (vemo_get_info(song.get(), &info) != VEMO_OK) return "the analysis could not be run";
  // A successful vemo_get_info can still carry a negative start, which means that no highlight was
  // found.
  if (info.highlight_ms < 0) return "too little of its audio could be decoded to measure it";
  std::printf("%" PRId64 "\t%" PRId64 "\t%s\n", info.highlight_ms, info.duration_ms, path);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "Usage: vemo-highlight FILE...\nPrints the highlight's start and the length analysed, in ms.\n",
        stderr);
    return 2;
  }
  // One refused file does not stop the others. Reasons go to stderr, which keeps stdout to result
  // lines, and the exit status is 1 if any file failed.
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (const char* reason = print_highlight(argv[i])) {
      std::fprintf(stderr, "Cannot analyse %s: %s.\n", argv[i], reason);
      status = 1;
    }
  }
  return status;
}
