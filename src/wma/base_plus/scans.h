// The four ways in which an exclusive tile orders or predicts a channel's levels.
#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::base_plus {

// Reads the way and the levels into `target`, which starts as zeros. Levels beyond its end are dropped.
Status read_scanned_levels(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target);

// Teeth of a comb, the first bins of which come first.
struct Comb {
  int period;  // Q3
  int first_tooth;
  int last_tooth;
  int width;  // a tooth starts so many bins before its centre
};

// Fills in the bin of each position. False for teeth that the subframe does not have.
bool make_periodic_order(const Comb& comb, std::span<int16_t> order);

// Fills in the run of zeros that each coded run stands for: from `offset` on, those near the centre come
// first.
void make_centred_order(int centre, int offset, std::span<int16_t> order);

}  // namespace vemo::wma::base_plus
