/*
 * Checks that the twins of a signal kernel agree, by running both on generated input. expect_twins
 * calls a lambda with a kernel and a Trial, and the lambda draws sizes and buffers from the Trial
 * for the call. As the lambda is generic over the kernel, both twins get their arguments from the
 * same code. Results show up in output buffers, in buffers that a kernel changes in place, or
 * through record() for a returned value.
 */
#include <gtest/gtest.h>

#include "aac/ps/kernels.h"
#include "aac/sbr/hf_kernels.h"
#include "aac/sbr/qmf_kernels.h"
#include "support/kernel_harness.h"

namespace vemo::aac {
namespace {

using test::expect_twins;
using test::Trial;

// Records that consist of 32-bit values. A coefficient has fewer bits, as it is never -2^31.
template <typename Record>
Record* any(Trial& trial, int bits = 32, int count = 1) {
  // The words are drawn as int32_t and then viewed as records, so a Record must hold nothing but
  // 32-bit values; its size fixes how many are drawn.
  return reinterpret_cast<Record*>(trial.input<int32_t>(count * sizeof(Record) / sizeof(int32_t), bits));
}

}  // namespace

namespace sbr {
namespace {

TEST(SbrKernels, FilterBanks) {
  expect_twins(VEMO_TWINS(zaacd_win_an), [](auto kernel, Trial& trial) {
    kernel(analysis_window.data(), trial.input<int32_t>(analysis_taps), *trial.output<Points>(1));
  });
  // One record is both source and result here, so the next four kernels share a call.
  const auto in_place = [](auto kernel, Trial& trial) { kernel(*any<Points>(trial)); };
  expect_twins(VEMO_TWINS(zaacd_pre_mul), in_place);
  expect_twins(VEMO_TWINS(zaacd_input_bit_reversal), in_place);
  expect_twins(VEMO_TWINS(zaacd_rad_8_pass), in_place);
  expect_twins(VEMO_TWINS(zaacd_rad_4_pass), in_place);
  expect_twins(VEMO_TWINS(zaacd_post_mul), [](auto kernel, Trial& trial) {
    kernel(trial.number(1, core_bands), *any<Points>(trial), *any<QmfSlot>(trial));
  });
  expect_twins(VEMO_TWINS(zaacd_pre_tw_stg), [](auto kernel, Trial& trial) {
    kernel(*any<QmfSlot>(trial), *trial.output<Points>(1), *trial.output<Points>(1));
  });
  expect_twins(VEMO_TWINS(zaacd_post_tw_stg), [](auto kernel, Trial& trial) {
    kernel(*any<Points>(trial), *any<Points>(trial), trial.output<int32_t>(synthesis_span + synthesis_step));
  });
  expect_twins(VEMO_TWINS(zaacd_win_syn), [](auto kernel, Trial& trial) {
    int32_t* output = trial.output<int32_t>(qmf_bands);
    // Drawn at 32 or at 20 bits, so that sums are compared with and without values near the
    // limits.
    const int32_t* delay = trial.input<int32_t>(synthesis_span, trial.number(0, 1) ? 32 : 20);
    // The returned pointer is recorded as a distance from the buffer's start, which means the same
    // in whatever buffer a run writes to.
    trial.record(kernel(zaacd_tbl_sbr_qmf_coef.data(), delay, output) - output);
  });
}

TEST(SbrKernels, HighBands) {
  expect_twins(VEMO_TWINS(zaacd_cov_matrix), [](auto kernel, Trial& trial) {
    kernel(4 * trial.number(0, 8), *any<QmfMatrix>(trial, trial.number(2, 31)),
           *trial.output<Covariances>(1));
  });
  expect_twins(VEMO_TWINS(zaacd_apply_lpc), [](auto kernel, Trial& trial) {
    const int count = trial.number(1, 6);
    // The width is drawn first because both ranges below depend on it: the first ends by
    // core_bands and the second starts there, so they never overlap. The pointer skips two slots,
    // which leaves two earlier ones to read.
    const int width = trial.number(1, 31);
    kernel(count, *any<Predictors>(trial, 31), trial.number(0, core_bands - width),
           trial.number(core_bands, qmf_bands - width), width, any<QmfSlot>(trial, 32, count + 2) + 2);
  });
  expect_twins(VEMO_TWINS(zaacd_gen_qmf_matrix), [](auto kernel, Trial& trial) {
    // The number of bands is drawn against the first one, so that first plus count stays within
    // qmf_bands.
    const int first = trial.number(5, core_bands);
    trial.record(kernel(first, trial.number(0, 3), noise_length - trial.number(1, 64),
                        trial.number(1, qmf_bands - first), *any<Levels>(trial, 31), *any<QmfSlot>(trial)));
  });
}

}  // namespace
}  // namespace sbr

namespace ps {
namespace {

const Layout& any_layout(Trial& trial) { return trial.number(0, 1) ? layout_34 : layout_20; }
SubbandSlot* any_frame(Trial& trial, int bits = 32) { return any<SubbandSlot>(trial, bits, frame_slots); }

TEST(PsKernels, MatchTheirTwins) {
  expect_twins(VEMO_TWINS(zaacd_taf_12), [](auto kernel, Trial& trial) {
    kernel(*any<HybridInput>(trial), trial.output<SubbandSlot>(frame_slots));
  });
  expect_twins(VEMO_TWINS(zaacd_calc_pow), [](auto kernel, Trial& trial) {
    const Layout& layout = any_layout(trial);
    kernel(padded(layout.subbands()), layout.band_of.data(), any_frame(trial, trial.number(22, 32)),
           *trial.output<BandPowers>(1));
  });
  expect_twins(VEMO_TWINS(zaacd_decor_sum), [](auto kernel, Trial& trial) {
    const Layout& layout = any_layout(trial);
    kernel(padded(layout.subband_of(all_pass_qmf_bands)), layout.all_pass, *any<LinkBuffers>(trial),
           any_frame(trial), trial.output<SubbandSlot>(frame_slots));
  });
  expect_twins(VEMO_TWINS(apply_gains), [](auto kernel, Trial& trial) {
    const Layout& layout = any_layout(trial);
    kernel(padded(layout.subbands()), layout.band_of.data(), *any<BandPowers>(trial, 31), any_frame(trial));
  });
  expect_twins(VEMO_TWINS(zaacd_gen_stereo), [](auto kernel, Trial& trial) {
    const int slots = trial.number(1, 8);
    // Eight times a 27-bit value added to a 30-bit one still fits 32 bits: 2^29 + 8 x 2^26 = 2^30.
    kernel(slots, 4 * trial.number(0, 9), max_subbands, *any<SubbandMatrices>(trial, 30),
           *any<SubbandMatrices>(trial, 27), any<SubbandSlot>(trial, 32, slots),
           any<SubbandSlot>(trial, 32, slots));
  });
}

}  // namespace
}  // namespace ps
}  // namespace vemo::aac
