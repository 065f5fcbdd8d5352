/*
 * Wraps POSIX threads for the engine, with thread naming and a few small helpers.
 */
#include "engine/thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <bit>
#include <utility>

namespace vemo::engine {

bool Thread::start(ThreadBody* body, void* argument) {
  joinable_ = pthread_create(&id_, nullptr, body, argument) == 0;
  return joinable_;
}

void Thread::join() {
  // Clearing the flag first makes a second call harmless, such as the destructor's after an
  // explicit join.
  if (std::exchange(joinable_, false)) pthread_join(id_, nullptr);
}

void set_thread_name(std::string_view name) {
  constexpr size_t max_length = 15;
  char text[max_length + 1] = {};
  // The end tells workers apart: "_vemo_mtproc_extfeature_wav_p" becomes "xtfeature_wav_p".
  name.copy(text, max_length, name.size() - std::min(name.size(), max_length));
  prctl(PR_SET_NAME, text);
}

void set_max_core(int /*count*/) {}

void set_max_core_ex(int /*count*/) {}

// As a signed value 2^31 is negative, so it is refused along with 0 and 1.
bool ispowoftwo(uint32_t value) { return static_cast<int32_t>(value) >= 2 && std::has_single_bit(value); }

}  // namespace vemo::engine
