/*
 * Hands pairs of kernels to expect_twins, each pair with a driver that fits its signature. A
 * driver draws sizes and buffers from the Trial and calls the kernel on them. Where the kernel
 * returns a value, the driver passes it to trial.record; the other kernels get buffers from
 * trial.input to work on.
 */
#include "wma/lossless/kernels.h"

#include <gtest/gtest.h>

#include "support/kernel_harness.h"

namespace vemo::wma::lossless {
namespace {

using test::expect_twins;
using test::Trial;

template <typename Entry>
constexpr auto drive_step = [](auto kernel, Trial& trial) {
  const int blocks = trial.number(1, 32);
  // History and updates start up to seven entries into their buffers, which are longer by as much:
  // with 2 blocks and recent = 3, 19 entries are drawn and 16 remain from the start on.
  const int recent = trial.number(0, 7);
  int16_t* coefs = trial.input<int16_t>(8 * blocks);
  const Entry* hist = trial.input<Entry>(8 * blocks + recent);
  const int16_t* upd = trial.input<int16_t>(8 * blocks + recent);
  trial.record(kernel(coefs, hist + recent, upd + recent, blocks, trial.number(-1, 1)));
};

TEST(LosslessKernels, MatchTheirTwins) {
  expect_twins(VEMO_TWINS(zwmadp_lms_pred_i16_lp), drive_step<int16_t>);
  expect_twins(VEMO_TWINS(zwmadl_lms_pred_i32_lp), drive_step<int32_t>);

  const auto drive_filter = [](auto kernel, Trial& trial) {
    zwmadl_lms filter;
    zwmadp_reset_lms_pred(filter, {8 * trial.number(1, 6), trial.number(0, max_filter_shift)});
    std::copy_n(trial.input<int16_t>(filter.order), filter.order, filter.coefs.begin());
    kernel(filter, {trial.input<int32_t>(120, trial.number(8, 32)), 120});
  };
  expect_twins(VEMO_TWINS(zwmadp_dec_lms_pred_i16_c), drive_filter);
  expect_twins(VEMO_TWINS(zwmadl_lms_predict_32), drive_filter);

  const auto drive_speed = [](auto kernel, Trial& trial) {
    const int count = 8 * trial.number(1, 32);
    // One entry more than the count is drawn, so the kernel can start at the second and still have
    // its full count.
    kernel(trial.input<int16_t>(count + 1) + 1, count);
  };
  expect_twins(VEMO_TWINS(zwmadl_pre_upd_spd_ch_pos), drive_speed);
  expect_twins(VEMO_TWINS(zwmadl_pre_upd_spd_ch_neg), drive_speed);

  const auto drive_update = [](auto kernel, Trial& trial) {
    const int count = 2 * trial.number(1, 32);
    int16_t* coefs = trial.input<int16_t>(count);
    kernel(coefs, trial.input<int16_t>(count), count);
  };
  expect_twins(VEMO_TWINS(zwmadl_lms_upd_32_plus), drive_update);
  expect_twins(VEMO_TWINS(zwmadl_lms_upd_32_minus), drive_update);

  expect_twins(VEMO_TWINS(zwmadl_mclms_pre_dec_16_lp1), [](auto kernel, Trial& trial) {
    const int count = 2 * trial.number(0, 32);
    const int16_t* coefs = trial.input<int16_t>(count);
    trial.record(kernel(coefs, trial.input<int16_t>(count), count));
  });
  expect_twins(VEMO_TWINS(zwmadp_lpc_flt_inv_lp1), [](auto kernel, Trial& trial) {
    const int order = trial.number(1, 32);
    // The index may be below the order: with 3 past values and order 32, the kernel has only 3 to
    // read.
    const int index = trial.number(0, 40);
    const int32_t* coefs = trial.input<int32_t>(order);
    trial.record(kernel(coefs, trial.input<int32_t>(index), index, order));
  });
}

}  // namespace
}  // namespace vemo::wma::lossless
