/*
 * Counts the heap blocks that pass through the wrapped malloc, calloc and free, and refuses a
 * chosen allocation or thread start. The __wrap_ functions hand over to the __real_ ones unless
 * their countdown stands at 0. LeakCheck compares two snapshots from Resources::in_use(), and
 * fail_each_allocation() puts such a check around each of its rounds. The counters are atomic,
 * because the wrapped functions may be called from several threads.
 */
#include "support/resources.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vemo::test {
namespace {

std::atomic<int64_t> heap_blocks = 0;
// Each counts down; the call that finds it at 0 fails.
std::atomic<int64_t> allocations_until_failure = -1;
std::atomic<int64_t> threads_until_failure = -1;

void* counted(void* block) {
  if (block) ++heap_blocks;
  return block;
}

// Listing /proc/self/fd opens a descriptor that is listed too; both snapshots contain it, so it
// cancels out.
int count_entries(const char* folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

Resources Resources::in_use() {
  // The thread sanitizer starts a thread of its own along with the program's first.
  [[maybe_unused]] static const bool warmed_up = (std::thread([] {}).join(), true);
  return {test::heap_blocks, count_entries("/proc/self/fd"), count_entries("/proc/self/task")};
}

LeakCheck::~LeakCheck() {
  // A thread stays listed for a moment after it has been joined.
  Resources after = Resources::in_use();
  for (int tries = 0; after.threads > before_.threads && tries < 2000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    after = Resources::in_use();
  }
  EXPECT_EQ(after.heap_blocks, before_.heap_blocks);
  EXPECT_EQ(after.descriptors, before_.descriptors);
  EXPECT_LE(after.threads, before_.threads);
}

int fail_each_allocation(const std::function<void()>& scenario) {
  for (int successes = 0;; ++successes) {
    SCOPED_TRACE("failing allocation " + std::to_string(successes));
    const LeakCheck leak_check;
    // A scenario of 3 allocations has one refused in each of the rounds 0, 1 and 2; round 3 leaves
    // the countdown at 0, so 3 is returned. The exchange disarms the countdown before the leak
    // check ends, and a leak found then stops the loop in the next round.
    allocations_until_failure = successes;
    scenario();
    if (allocations_until_failure.exchange(-1) >= 0 || ::testing::Test::HasFailure()) return successes;
  }
}

void fail_thread_start_after(int successes) { threads_until_failure = successes; }

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* block);
int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                          void* argument);

void* __wrap_malloc(size_t size) {
  return allocations_until_failure-- == 0 ? nullptr : counted(__real_malloc(size));
}

void* __wrap_calloc(size_t count, size_t size) {
  return allocations_until_failure-- == 0 ? nullptr : counted(__real_calloc(count, size));
}

void __wrap_free(void* block) {
  if (block) --heap_blocks;
  __real_free(block);
}

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                          void* argument) {
  return threads_until_failure-- == 0 ? EAGAIN : __real_pthread_create(thread, attributes, body, argument);
}
}

}  // namespace vemo::test
