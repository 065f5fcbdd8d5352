#pragma once

#include <mutex>
#include <string>

#include "common/log.h"

namespace vemo::test {

// Collects the library's log lines for as long as it lives.
class LogCapture {
 public:
  LogCapture() {
    text_.clear();
    set_log_sink([](LogKind, const char* line) {
      const std::lock_guard lock(mutex_);
      text_ += line;
    });
  }
  ~LogCapture() { set_log_sink(nullptr); }

  std::string text() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

 private:
  static inline std::mutex mutex_;
  static inline std::string text_;
};

}  // namespace vemo::test
