#pragma once

#include <pthread.h>

#include <cstdint>
#include <string_view>

namespace vemo::engine {

using ThreadBody = void*(void* argument);

// A thread whose start can fail. It is joined at the latest when it is destroyed.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { join(); }

  [[nodiscard]] bool start(ThreadBody* body, void* argument);
  void join();

 private:
  pthread_t id_{};
  bool joinable_ = false;
};

// Names the calling thread. Of a longer name, the last 15 characters are kept.
void set_thread_name(std::string_view name);

// Where a platform would be asked to keep that many cores awake. No platform needs it: they do nothing.
void set_max_core(int count);
void set_max_core_ex(int count);

// For 2, 4, ... 2^30.
bool ispowoftwo(uint32_t value);

}  // namespace vemo::engine
