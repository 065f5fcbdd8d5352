/*
 * Supplies made-up codes and noise for frequency extension. Both live in function statics, as the
 * returned set holds only pointers to them.
 */
#include "wma/stand_in/frequency_ext.h"

#include <random>

#include "wma/stand_in/tables.h"

namespace vemo::test {
namespace {

// Close to Gaussian, as sums of twelve uniform values, with an RMS of 1.02 in Q27.
std::vector<int32_t> made_up_noise() {
  constexpr int32_t limit = 589634304;
  std::vector<int32_t> noise = {-248679088, -38011644,  -92417248, -27369986,
                                -222234064, -148056256, 150440560, 49309476};
  std::mt19937 random(1);
  while (noise.size() < wma::frequency_ext::zwmadp_tbl_g_i_fex_noise_len) {
    // Each term is uniform in 0 to 1 in Q27. Twelve of them have a mean of 6, which is taken off
    // here, and a variance of 1; adding a fiftieth gives the RMS of 1.02. The | 1 keeps zeros out.
    int32_t sum = -(6 << 27);
    for (int i = 0; i < 12; ++i) sum += static_cast<int32_t>(random() >> 5);
    noise.push_back(std::clamp((sum + sum / 50) | 1, -limit, limit));
  }
  return noise;
}

}  // namespace

const FexCodes& fex_codes() {
  static const FexCodes codes;
  return codes;
}

wma::frequency_ext::Codes stand_in_frequency_ext_codes() {
  static const std::vector<int32_t> noise = made_up_noise();
  const FexCodes& c = fex_codes();
  return {c.sc1_delta.tree(), c.sc1_set.tree(),  c.sc1_pred.tree(), c.sc1_tile.tree(),
          c.rl_a.tree(),      c.rl_b.tree(),     c.rl_c.tree(),     c.rl_d.tree(),
          c.rl_e.tree(),      c.v1_delta.tree(), c.v1_abs.tree(),   noise.data()};
}

}  // namespace vemo::test
