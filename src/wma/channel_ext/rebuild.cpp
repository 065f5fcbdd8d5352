/*
 * Rebuilds the two channels of a pair by adding a scaled copy of the coded signal to a scaled,
 * decorrelated one. The call for channel 0 finds the parameter blocks around the tile,
 * interpolates them band by band, and leaves gains, band cut and coded energies in the Rebuilder.
 * The call for channel 1 relies on that state. Each channel then has its own reverberation read,
 * limited by energy and mixed in.
 */
#include "wma/channel_ext/rebuild.h"

#include "wma/channel_ext/band_kernels.h"
#include "wma/channel_ext/channel_ext.h"

namespace vemo::wma::channel_ext {
namespace {

// The parameters on either side of a tile.
struct Sources {
  const ParamBlock* from;
  const ParamBlock* to;
  const ParamBlock* nearer;  // gives what cannot be interpolated
  int32_t weight;            // of `to`; Q22
};

// Distances are counted in half tiles.
int32_t weight_between(const zwmadp_chex_tile& tile, const zwmadp_chex_tile& before_next,
                       const ParamBlock& to) {
  // The age is 1 in the tile that brought the parameters, so this is the distance from its centre
  // to this one's. With parameters at tile centres, age 2 here and age 4 just before the next
  // ones, the weight is 2/8. If the next ones hold at the start of their tile, it is 2/7.
  int behind = 2 * (tile.age - 1);
  int whole = 2 * before_next.age;
  if (tile.code_anchor.get()->is_between_tiles) {
    behind += 1;
    whole += 1;
  }
  whole -= to.is_between_tiles;
  return static_cast<int32_t>(mul_wide(behind, param_one) / whole);
}

Status find_sources(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile, Sources& sources) {
  const ParamBlock* from = tile.code_anchor.get();
  const ParamBlock* nearer = tile.recon_anchor.get();
  // Parameters at the start of a tile are already half a tile old at its centre, so the tile must
  // look beyond itself for the next ones and interpolate.
  const bool is_past_own = tile.has_new_params && from->is_between_tiles && !tile.has(TileStatus::last_tile);
  zwmadp_chex_tile* next = find_next_params(ring, is_past_own ? zwmadp_chex_next_tile(ring, tile) : &tile);
  if (!next) return report_corruption();
  // At a tile's own parameters, and where none follow, the latest hold.
  if (next == &tile || !next->has_new_params) {
    sources = {from, from, from, 0};
    return from ? Status::ok : report_corruption();
  }

  const ParamBlock* to = next->code_anchor.get();
  if (!nearer || (nearer != to && nearer != from)) return report_corruption();
  // Gains and power ratios cannot be blended with each other. When the form changes, or nothing
  // came before, the coming block is used alone.
  if (from && from->gain_form == to->gain_form) {
    sources = {from, to, nearer, weight_between(tile, *zwmadp_chex_prv_tile(ring, *next), *to)};
  } else {
    sources = {to, to, to, 0};
  }
  return Status::ok;
}

Status prepare_tile(pro::zwmadp_plus_state& plus, zwmadp_chex_tile& tile, const int32_t* spectrum) {
  Rebuilder& state = plus.chex->rebuilder;
  Sources sources{};
  WMA_TRY(find_sources(plus.chex->ring, tile, sources));
  const auto& [from, to, nearer, weight] = sources;
  const auto cut_of = [&](const ParamBlock* block) {
    return zwmadp_chex_init_tile_config(plus.options.plus_mode, block->config, tile.size);
  };
  const bool is_recut = !from->config.cuts_like(to->config);
  state.cut = cut_of(to);
  const BandCut old_cut = is_recut ? cut_of(from) : state.cut;
  const auto gains_of =
      to->gain_form ? zwmadp_comp_lr_params_4m_pw_mtx_lmrm : zwmadp_comp_lr_params_4m_pw_mtx;
  state.reverb_delay = nearer->reverb_delay;

  for (int b = 0, start = 0; b < state.cut.count; start += state.cut.sizes[b++]) {
    const int size = state.cut.sizes[b];
    // The cuts differ, so band numbers do not match; the old band is the one that holds the new
    // band's centre bin.
    const BandParams& old_band = from->bands[is_recut ? old_cut.band_of(start + size / 2) : b];
    BandParams band = interpolate(old_band, to->bands[b], weight, !to->gain_form);
    if (nearer == from) band.is_sum = old_band.is_sum;
    state.gains[b] = gains_of(plus.chex->globals, nearer->normalisation, band);
    // Measured before the direct gain overwrites the spectrum in place, and kept for the second
    // channel's limiter.
    state.energies[b] = kernel::zwmadp_chex_cbsc(spectrum + start, size);
    if (state.energies[b] < 0) return report_corruption();
  }
  return Status::ok;
}

// The gain, Q22, that keeps the reverberation from being much louder than the direct signal.
int32_t reverb_limiter(int64_t coded_energy, int64_t reverb_energy, int32_t threshold, int32_t power) {
  // Both energies are shifted alike, which keeps their ratio. A coded energy of at most 32 bits
  // makes the product with the threshold fit in 64.
  for (; coded_energy > UINT32_MAX; coded_energy >>= 4) reverb_energy >>= 4;
  int64_t allowed = wrap_mul(coded_energy * threshold >> param_frac_bits, power) >> param_frac_bits;
  for (; allowed > INT32_MAX || reverb_energy > INT32_MAX; allowed >>= 4) reverb_energy >>= 4;
  // Also keeps a reverb energy of 0 from being a divisor. Below here the fraction is less than 1,
  // so it fits Q22.
  if (allowed < 0 || allowed >= reverb_energy) return param_one;
  return sqrt_of_fraction(static_cast<int32_t>(allowed * param_one / reverb_energy));
}

}  // namespace

Status zwmadp_chex_recon_ch(pro::zwmadp_plus_state& plus, zwmadp_chex_tile& tile, int channel,
                            int32_t* spectrum, int32_t* work) {
  Rebuilder& state = plus.chex->rebuilder;
  const BandCut& cut = state.cut;
  if (channel == 0) WMA_TRY(prepare_tile(plus, tile, spectrum));

  // Reading also moves the history on by one tile, so it has to come before the write below.
  state.reverb.read(channel, state.reverb_delay, work, tile.size);
  for (int b = 0, start = 0; b < cut.count; start += cut.sizes[b++]) {
    kernel::chex_recon_mono_ddo_scale(cut.sizes[b], state.gains[b][channel].direct, spectrum + start,
                                      spectrum + start);
  }
  // The history gets the channel with its direct gain but without reverberation, so what is mixed
  // in below never feeds back.
  state.reverb.write(channel, spectrum, tile.size);
  for (int b = 0, start = 0; b < cut.count; start += cut.sizes[b++]) {
    const ChannelGains& gains = state.gains[b][channel];
    const int32_t limiter =
        reverb_limiter(state.energies[b], kernel::zwmadp_chex_cbsc(work + start, cut.sizes[b]),
                       plus.chex->globals.scale_threshold, gains.power);
    kernel::chex_recon_mono_ddo_mla(cut.sizes[b], mul_shift<param_frac_bits>(limiter, gains.reverb),
                                    work + start, spectrum + start);
  }
  return Status::ok;
}

}  // namespace vemo::wma::channel_ext
