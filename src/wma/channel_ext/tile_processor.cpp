/*
 * Turns one tile of the core's samples into finished output, one channel after the other. Each
 * channel is transformed to a spectrum, has the frequency and channel extensions applied there,
 * and is transformed back and overlapped with the half tile that the previous call kept. The
 * spectrum and work buffers are reused from channel to channel, while the history carries over
 * between calls, so tiles have to come in stream order.
 */
#include "wma/channel_ext/tile_processor.h"

#include <algorithm>

#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/frequency_ext.h"

namespace vemo::wma::channel_ext {

bool TileProcessor::allocate() {
  // An overlap writes at most one largest tile, and the stream's last tile adds half a tile more:
  // with 2048 that is 2048 + 1024 = 3072 samples a channel, or 3 * 2048 / 2.
  const int halves = plus_.audio.decoded_layout.count * largest_tile_ / 2;
  return spectrum_.allocate(2 * largest_tile_) && coded_spectrum_.allocate(largest_tile_) &&
         work_.allocate(largest_tile_) && history_.allocate(halves) && output_.allocate(3 * halves);
}

Status TileProcessor::zwmadp_chex_process_tile(zwmadp_chex_tile& tile) {
  // A slot without status bits holds no tile, so the call fails before any history is touched.
  if (zwmadp_chex_tile_not_in_use(tile)) return report_corruption();
  const bool shares_spectrum = plus_.options.chex_enabled;
  const bool has_chex =
      tile.has(TileStatus::code) && plus_.tile.chex_coded && !plus_.tables.switches.reconstruction_off;
  const bool has_fex =
      plus_.tile.recon_fex_coded && (tile.has(TileStatus::code_fx) || tile.has(TileStatus::code_bs));
  for (int c = 0; c < plus_.audio.decoded_layout.count; ++c) {
    const int fex_channel = zwmadp_chex_get_fex_ch(plus_, c);
    if (fex_channel < 0) return report_corruption();
    if (shares_spectrum && c > 0) {
      std::copy_n(coded_spectrum_.data(), tile.size, spectrum_.data());
    } else {
      analyse(tile, c);
      if (has_fex && fex_channel == c) WMA_TRY(extend_frequencies(tile, c));
      // The copy is taken after frequency extension, so that the other channels start with it
      // included, and before the steps below, which work in `spectrum_` itself.
      if (shares_spectrum) std::copy_n(spectrum_.data(), tile.size, coded_spectrum_.data());
    }
    if (has_chex) WMA_TRY(zwmadp_chex_recon_ch(plus_, tile, c, spectrum_.data(), work_.data()));
    WMA_TRY(synthesise(tile, c));
  }
  tile.set(TileStatus::mlt_proc);
  return Status::ok;
}

TileSizes TileProcessor::output_sizes(const zwmadp_chex_tile& tile) const {
  const int shift = plus_.audio.stream.rate_shift;
  return {tile.prev_size >> shift, tile.size >> shift, tile.next_size >> shift};
}

// At half rate the extensions see a spectrum of the full size and level, whose upper half is empty.
void TileProcessor::analyse(const zwmadp_chex_tile& tile, int channel) {
  const TileSizes sizes = output_sizes(tile);
  const int frac_bits = coef_frac_bits - plus_.audio.stream.rate_shift;
  int32_t* spectrum = spectrum_.data();
  core_.zwmadp_chex_get_smpl_frm_pcm_buf(channel, tile, spectrum);
  const int shift = zwmadp_pre_sclae_coeffs_lbr(spectrum, sizes.size);
  zwmadp_cx_mlt_tile(plus_.audio.transform, spectrum, sizes);
  // The samples carry `frac_bits` fraction bits, and the scaling has added `shift`. Taking off the
  // excess over `spectrum_frac_bits` brings tiles to one common level, however loud they were.
  zwmadp_post_sclae_coeffs_lbr(spectrum, sizes.size, shift + frac_bits - plus_.chex->ring.spectrum_frac_bits);
  std::fill(spectrum + sizes.size, spectrum + tile.size, 0);
}

Status TileProcessor::extend_frequencies(zwmadp_chex_tile& tile, int channel) {
  return frequency_ext::zwmadp_chex_recon_recon_fex(plus_, channel, tile, spectrum_.span().first(tile.size),
                                                    plus_.chex->ring.spectrum_frac_bits);
}

Status TileProcessor::synthesise(const zwmadp_chex_tile& tile, int channel) {
  const TileSizes sizes = output_sizes(tile);
  const int gain_shift = coef_frac_bits - plus_.audio.stream.rate_shift - plus_.chex->ring.spectrum_frac_bits;
  int32_t* history = &history_[channel * largest_tile_ / 2];
  int32_t* end = output(channel) + (sizes.previous + sizes.size) / 2;
  WMA_TRY(zwmadp_chex_imclt_tile(plus_.audio.transform, spectrum_.data(), sizes, gain_shift, {history},
                                 output(channel)));
  // A window that ends at once leaves nothing to be cancelled.
  if (tile.has(TileStatus::last_tile)) end = std::reverse_copy(history, history + sizes.size / 2, end);
  zwmadp_int_frm_coeff(output(channel), static_cast<int>(end - output(channel)));
  return Status::ok;
}

}  // namespace vemo::wma::channel_ext
