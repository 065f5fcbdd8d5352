// Counting what the library takes from the system, and refusing it. The test programs are linked so that the
// library's calls of malloc, calloc, free and pthread_create pass through here; the tests' own containers do
// not.
#pragma once

#include <cstdint>
#include <functional>

namespace vemo::test {

struct Resources {
  int64_t heap_blocks;
  int descriptors;
  int threads;

  static Resources in_use();
};

// Fails the test if more is in use when it goes than when it came.
class LeakCheck {
 public:
  ~LeakCheck();

 private:
  Resources before_ = Resources::in_use();
};

// Runs `scenario` with its first allocation failing, then with its second, and so on until it gets through
// without a failure. Nothing may leak. Returns the number of allocations.
int fail_each_allocation(const std::function<void()>& scenario);

// Lets that many threads start and refuses the next one.
void fail_thread_start_after(int successes);

}  // namespace vemo::test
