// The library's diagnostics. On Android they go to the system log. Elsewhere failures go to standard error,
// and routine lines too when the environment has VEMO_VERBOSE.
#pragma once

namespace vemo {

enum class LogKind {
  routine,      // Android: INFO, no tag
  failure,      // Android: INFO, no tag
  jni_failure,  // Android: ERROR, tag "vemo_jni"
};

[[gnu::format(printf, 2, 3)]] void log_line(LogKind kind, const char* format, ...);

// Diverts the lines, from whichever thread, to `sink`; null restores the platform's log.
using LogSink = void (*)(LogKind kind, const char* line);
void set_log_sink(LogSink sink);

}  // namespace vemo
