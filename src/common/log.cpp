/*
 * Formats each diagnostic into one line and hands it to the current sink. The sink is a single
 * atomic function pointer, so one thread may replace it while others log. It starts as the
 * platform's own and goes back to that on null.
 */
#include "common/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace vemo {
namespace {

#ifdef __ANDROID__
void platform_sink(LogKind kind, const char* line) {
  const bool from_jni = kind == LogKind::jni_failure;
  __android_log_print(from_jni ? ANDROID_LOG_ERROR : ANDROID_LOG_INFO, from_jni ? "vemo_jni" : nullptr, "%s",
                      line);
}
#else
void platform_sink(LogKind kind, const char* line) {
  if (kind == LogKind::routine && !std::getenv("VEMO_VERBOSE")) return;
  std::fprintf(stderr, "%s%s%s", kind == LogKind::jni_failure ? "vemo_jni: " : "", line,
               std::string_view(line).ends_with('\n') ? "" : "\n");
}
#endif

std::atomic<LogSink> current_sink = platform_sink;

}  // namespace

void log_line(LogKind kind, const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  // A message that does not fit is cut to 255 characters and the terminating zero.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  current_sink.load()(kind, line);
}

void set_log_sink(LogSink sink) { current_sink = sink ? sink : platform_sink; }

}  // namespace vemo
