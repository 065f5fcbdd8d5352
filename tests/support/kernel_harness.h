// Holds each NEON kernel to the bits of its portable twin.
//
//   TEST(Kernels, MatchTheirTwins) {
//     expect_twins(VEMO_TWINS(scale), [](auto kernel, Trial& trial) {
//       const int count = 8 * trial.number(1, 64);
//       kernel(trial.input<int32_t>(count), count);
//     });
//   }
//
// The driver runs many times for each twin, on the same random and extreme input. Every array that the trial
// handed out is compared afterwards, and its borders are checked. Without NEON the portable kernel runs
// alone, which still shows it to the sanitizers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <type_traits>
#include <vector>

namespace vemo::test {

class Trial {
 public:
  explicit Trial(int round) : round_(round), random_(round) {}

  // From `low` to `high`, both included.
  int32_t number(int32_t low, int32_t high);

  // An array at a multiple of 32 whose values fit `bits` bits with their sign, if T has one. Depending on the
  // round they are random, small, or the limits of that range.
  template <typename T>
  T* input(size_t count, int bits = 8 * sizeof(T)) {
    T* values = output<T>(count);
    std::generate_n(values, count, [&] { return static_cast<T>(next_value(bits, std::is_signed_v<T>)); });
    return values;
  }

  // A zeroed array at a multiple of 32.
  template <typename T>
  T* output(size_t count) {
    return static_cast<T*>(new_array(count * sizeof(T)));
  }

  // Adds a returned value to what is compared.
  void record(int64_t value) { *output<int64_t>(1) = value; }

  void expect_same_as(const Trial& other) const;

 private:
  struct Array {
    std::vector<uint8_t> storage;
    size_t offset;
    size_t size;
  };

  int64_t next_value(int bits, bool is_signed);
  void* new_array(size_t bytes);

  int round_;
  std::mt19937_64 random_;
  std::deque<Array> arrays_;
};

void expect_same_results(const char* name, const std::function<void(Trial&)>& first,
                         const std::function<void(Trial&)>& second);

template <typename Kernel, typename Driver>
void expect_twins(const char* name, Kernel* portable, Kernel* chosen, Driver drive) {
  expect_same_results(
      name, [&](Trial& trial) { drive(portable, trial); }, [&](Trial& trial) { drive(chosen, trial); });
}

// For use where the kernel's namespaces `portable` and `kernel` are in scope.
#define VEMO_TWINS(name) #name, &portable::name, &kernel::name

}  // namespace vemo::test
