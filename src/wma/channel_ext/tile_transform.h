// The lapped transform of a tile, and its inverse.
#pragma once

#include <array>
#include <cstdint>

#include "wma/overlap.h"

namespace vemo::wma::channel_ext {

// At the output rate. A `next` of 0 ends the window at once.
struct TileSizes {
  int previous;
  int size;
  int next;
};

// In place, from the 2 * size samples centred on a tile to their DCT-IV; and to that with the DST-IV behind
// it.
void zwmadp_cx_mlt_tile(Transform& transform, int32_t* samples, TileSizes sizes);
void zwmadp_cx_mclt_tile(Transform& transform, int32_t* samples, TileSizes sizes);

// Around those: scales the samples so that their transform just fits, and returns the shift; undoes a shift.
int zwmadp_pre_sclae_coeffs_lbr(int32_t* samples, int size);
void zwmadp_post_sclae_coeffs_lbr(int32_t* spectrum, int size, int shift);

// What the inverse keeps from one tile to the next: half a tile for each transform.
struct TileHistory {
  int32_t* dct;
  int32_t* dst = nullptr;  // null when there is no DST-IV
};

// Writes the samples from the centre of the previous tile to that of this one, shifted left by `gain_shift`.
// The spectrum is used up.
Status zwmadp_chex_imclt_tile(Transform& transform, int32_t* spectrum, TileSizes sizes, int gain_shift,
                              TileHistory history, int32_t* output);

// Drops the fraction bits of finished samples.
void zwmadp_int_frm_coeff(int32_t* samples, int count);

// For estimating a tile's DST-IV: a channel's DCT-IV in two buffers, and that of three tiles in a row.
using DctBuffers = std::array<int32_t*, 5>;
void zwmadp_recon_proc_get_dst_dct_frm_dct_buf(const DctBuffers& buffers, int size, int32_t* output);
// Moves on by one tile, and returns the buffer that has become free.
int32_t* zwmadp_recon_proc_shift_dct_bufs(DctBuffers& buffers);

}  // namespace vemo::wma::channel_ext
