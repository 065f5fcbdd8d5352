#include "engine/power.h"

#include <algorithm>
#include <cmath>

#include "engine/sample_kernels.h"

namespace vemo::engine {
namespace {

const vemo_power_node& item(const void* pointer) { return *static_cast<const vemo_power_node*>(pointer); }

}  // namespace

void get_powerlv(vemo_list* powers, int64_t time, int32_t sample_count, Window window) {
  const uint64_t sum = kernel::sum_of_squares(window.data(), static_cast<int>(window.size()));
  const auto mean = static_cast<float>(static_cast<double>(sum) / std::max(sample_count, 1));
  const auto power = static_cast<int32_t>(10.0F * std::log10(mean + 1.0F));
  Owned<vemo_power_node> node = make_owned<vemo_power_node>(vemo_power_node{power, time});
  if (vemo_list_node* appended = node ? list_pushback(powers, nullptr) : nullptr)
    appended->data = node.release();
}

int compare_power(const void* a, const void* b) { return item(b).power - item(a).power; }

int compare_time(const void* a, const void* b) {
  return (item(a).time > item(b).time) - (item(a).time < item(b).time);
}

}  // namespace vemo::engine
