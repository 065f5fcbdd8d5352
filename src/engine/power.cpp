/*
 * Turns a window of samples into one whole-decibel figure for the power list, and defines the
 * orders in which such figures are sorted.
 */
#include "engine/power.h"

#include <algorithm>
#include <cmath>

#include "engine/sample_kernels.h"

namespace vemo::engine {

void get_powerlv(PowerList* powers, int64_t time, int32_t sample_count, Window window) {
  if (!powers) return;
  const uint64_t sum = kernel::sum_of_squares(window.data(), static_cast<int>(window.size()));
  const auto mean = static_cast<float>(static_cast<double>(sum) / std::max(sample_count, 1));
  // Adding 1 makes silence 0 dB instead of minus infinity. The cast truncates: a mean square of
  // 5000 gives 36.99, stored as 36.
  const auto power = static_cast<int32_t>(10.0F * std::log10(mean + 1.0F));
  powers->append({power, time});
}

int compare_power(const vemo_power_node& a, const vemo_power_node& b) { return b.power - a.power; }

int compare_time(const vemo_power_node& a, const vemo_power_node& b) {
  return (a.time > b.time) - (a.time < b.time);
}

}  // namespace vemo::engine
