/*
 * Takes a tile from samples to spectrum and back in fixed point. Going forward, the samples are
 * scaled to fit, windowed, folded to half their number and transformed. The inverse transforms
 * again, overlap-adds with the half tile kept from the call before, and only then replaces that
 * history with its own. The caller has to carry the shift of the first scaling to the one that
 * undoes it.
 */
#include "wma/channel_ext/tile_transform.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "wma/pro/spectrum_kernels.h"

namespace vemo::wma::channel_ext {
namespace {

constexpr int32_t unit_scale = 1 << 30;

void zwmadp_chex_dct_helper(Transform& transform, int32_t* x, int32_t scale, int size) {
  zwmad_audct4(transform, x, scale, size);
}

void zwmadp_chex_dst_helper(Transform& transform, int32_t* x, int32_t scale, int size) {
  zwmad_audst4(transform, x, scale, size, true);
}

// Scales the largest value to below 2^(top_bit + 1), and returns the shift.
int normalise(int32_t* x, int count, int top_bit) {
  const uint32_t peak = pro::kernel::zwmad_find_max(x, count);
  // A peak of 1000 with a `top_bit` of 28 is shifted by 28 - 9 = 19. Silence has no logarithm and
  // is left alone; a peak above the target gives a negative shift.
  const int shift = peak == 0 ? 0 : top_bit - floor_log2(peak);
  pro::kernel::zwmadp_pr_scale_coefs(shift, count, x);
  return shift;
}

}  // namespace

void zwmadp_cx_mlt_tile(Transform& transform, int32_t* samples, TileSizes sizes) {
  zwmad_apply_win(transform, {}, samples, sizes.previous, sizes.size, sizes.next);
  zwmad_apply_reflection_v3(samples, sizes.size);
  zwmadp_chex_dct_helper(transform, samples, unit_scale, sizes.size);
}

void zwmadp_cx_mclt_tile(Transform& transform, int32_t* samples, TileSizes sizes) {
  zwmadp_cx_mlt_tile(transform, samples, sizes);
  zwmadp_chex_dst_helper(transform, samples + sizes.size, unit_scale, sizes.size);
}

int zwmadp_pre_sclae_coeffs_lbr(int32_t* samples, int size) {
  // A transform can add up `size` values, so room is left for that: at 2048 the peak goes to bit
  // 19, and 11 more bits of growth reach bit 30.
  return normalise(samples, 2 * size, 30 - floor_log2(size));
}

void zwmadp_post_sclae_coeffs_lbr(int32_t* spectrum, int size, int shift) {
  pro::kernel::zwmadp_ps_scale_coefs(shift, size, spectrum);
}

Status zwmadp_chex_imclt_tile(Transform& transform, int32_t* spectrum, TileSizes sizes, int gain_shift,
                              TileHistory history, int32_t* output) {
  const int size = sizes.size;
  const bool has_dst = history.dst != nullptr;
  const int count = has_dst ? 2 * size : size;
  // With a DST-IV, both spectra share one shift, so their levels still match.
  const int shift = normalise(spectrum, count, 28);
  // A DCT-IV applied twice multiplies by `size / 2`, which this factor takes out again.
  zwmadp_chex_dct_helper(transform, spectrum, 2 * (unit_scale / size), size);
  if (has_dst) zwmadp_chex_dst_helper(transform, spectrum + size, 2 * (unit_scale / size), size);
  pro::kernel::zwmadp_ps_scale_coefs(shift - gain_shift, count, spectrum);

  WMA_TRY(zwmad_ola_v3(transform, {}, {.dct = !has_dst, .dst = has_dst, .flip = false},
                       {history.dct, history.dst, sizes.previous}, {spectrum, spectrum + size, size},
                       output));
  zwmad_shift_history_v3(history.dct, spectrum, size, false);
  if (has_dst) zwmad_shift_history_v3(history.dst, spectrum + size, size, false);
  return Status::ok;
}

void zwmadp_int_frm_coeff(int32_t* samples, int count) {
  for (int i = 0; i < count; ++i) samples[i] >>= coef_frac_bits;
}

void zwmadp_recon_proc_get_dst_dct_frm_dct_buf(const DctBuffers& buffers, int size, int32_t* output) {
  std::copy_n(buffers[0], size, output);
}

int32_t* zwmadp_recon_proc_shift_dct_bufs(DctBuffers& buffers) {
  // From A B C D E this makes B A D E C and returns C, which was the first of the three tiles in a
  // row, so that the next one can overwrite it.
  buffers = {buffers[1], buffers[0], buffers[3], buffers[4], buffers[2]};
  return buffers[4];
}

}  // namespace vemo::wma::channel_ext
