/*
 * Prepares frequency extension for a stream, resets it for each frame and decides for each
 * subframe which channels take it. Set-up sizes the working memory from the stream's options and
 * gives each domain's parameters a slot for their band sizes. Decoding a subframe then records the
 * chosen channels in the channel extension's state, consumes the flags that say whether an
 * extension follows, and hands the rest to a Tile. The current domain is shared state, so it is
 * switched before parameters or a tile are read.
 */
#include "wma/frequency_ext/frequency_ext.h"

#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/subframe_tile.h"

namespace vemo::wma::frequency_ext {
namespace {

// The last word of the sign buffer takes the remainder: 16 bands in 1 tile give 96 signs at most,
// so 96 / 32 + 1 = 4 words.
bool allocate(Scratch& scratch, int bands, int channels, int tiles, int bins) {
  // Each of the five classes of runs may spell as many signs as there are entries.
  const int most_signs = 6 * bands * tiles;
  return scratch.bands.allocate(bands) && scratch.scale_sizes.allocate(bands) &&
         scratch.hole_starts.allocate(bands) && scratch.recon_gains.allocate(bands) &&
         scratch.shared_params.allocate(2 * bands) && scratch.scale_indexes.allocate(channels * bands) &&
         scratch.scale_gains.allocate(channels * bands) && scratch.entries.allocate(bands * tiles) &&
         scratch.sign_words.allocate(most_signs / 32 + 1) && scratch.source_bins.allocate(bins) &&
         scratch.fill_bins.allocate(bins) && scratch.peak_bins.allocate(bins);
}

bool allocate(Pass& pass, int bands, int tiles, int bins) {
  if (!pass.room.allocate(tiles)) return false;
  for (TileInfo& info : pass.room) {
    if (!info.sizes.allocate(2 * bands)) return false;
    for (TileInfo::Channel& entry : info.channels) {
      if (!entry.params.allocate(bands) || !entry.values.allocate(2 * bands)) return false;
    }
  }
  return pass.noise_positions.allocate(max_ring_channels * bands) && pass.spectrum.allocate(bins);
}

// A channel takes the extension if there are coefficients in one that it depends on.
channel_ext::FexChannels choose_channels(pro::zwmadp_plus_state& plus) {
  const zwmad_audio_obj& audio = plus.audio;
  uint32_t with_coefficients = 0;
  for (const int c : audio.subframe.channels()) {
    // This mask must be finished before the next loop, as a channel may depend on one with a
    // higher index.
    if (audio.ch_info[c].coded && channel_ext::zwmadp_chex_get_fex_ch(plus, c) == c)
      with_coefficients |= 1U << c;
  }
  uint32_t chosen = 0;
  for (const int c : audio.subframe.channels()) {
    // Refreshes the entry of `dependencies` that the next line reads.
    zwmadp_set_ch_dep_mask(plus.masks, c);
    const uint32_t depended_on = plus.masks.dependencies[c].channels;
    // The LFE channel qualifies only if the whole band is coded and its dependencies are not just
    // itself.
    const bool has_top = c != lfe_channel(audio.stream.channel_mask) ||
                         (plus.tables.switches.whole_band && depended_on != 1U << c);
    if (has_top && (depended_on & with_coefficients)) chosen |= 1U << c;
  }
  // If channel 0 alone has coefficients and channel 1 depends on both, the mask is 3, the count 2
  // and the last flag true.
  return {chosen, std::popcount(chosen), (chosen & with_coefficients) != 0};
}

}  // namespace

Status set_up(pro::zwmadp_plus_state& plus) {
  State& fex = *plus.fex;
  const StreamParams& stream = plus.audio.stream;
  const auto option_at = [&](int bit) { return static_cast<int>(stream.adv_opts >> bit & 7); };
  // The option adds 0 to 7, so counts take 3 to 10 bits. A count sent as n - 1 in 3 bits is at
  // most 8, while max_bands is then 16.
  const int count_width = 3 + option_at(plus.options.fex_v1 ? 6 : 7);
  fex.max_bands = 2 << count_width;
  // Versions 2 and 3 send these two.
  fex.mv_bins = zwmadp_freq_ex_idx_2_mv_bins(option_at(0));
  fex.scale_bins = zwmadp_freq_ex_idx_2_scale_bins(option_at(3));

  const int channels = plus.audio.decoded_layout.count;
  // Without the ring's pass only one tile is worked on at a time. With it, the ring must have been
  // set up, since its tile count sizes the buffers.
  const int tiles = plus.options.fex_enabled ? plus.chex->ring.most_fex_tiles : 1;
  if (!fex.band_size_store.allocate((fex.params.size() + channels) * fex.max_bands) ||
      !allocate(fex.scratch, fex.max_bands, channels, tiles, stream.frame_size) ||
      (plus.options.fex_enabled && !allocate(fex.pass, fex.max_bands, tiles, stream.frame_size))) {
    return Status::no_memory;
  }
  for (const Domain domain : {Domain::coding, Domain::reconstruction}) {
    zwmadp_fex_gparams& params = fex.params[static_cast<int>(domain)];
    params.domain = domain;
    // The floor of 1 keeps the frequency positive even for a sample rate below 2.
    params.nyquist = std::max(stream.sample_rate / 2, 1);
    params.count_width = count_width;
    // Points into band_size_store, so the store has to be allocated first and must outlive the
    // parameters.
    params.shape.band_sizes = fex.slot(fex.band_size_store, static_cast<int>(domain));
  }
  return Status::ok;
}

void zwmadp_freq_ex_frm_init(pro::zwmadp_plus_state& plus) {
  plus.fex->global_params_pending = plus.options.plus_v2;
  plus.fex->v1 = {};
}

Status read_global_params(pro::zwmadp_plus_state& plus, Domain domain) {
  zwmadp_freqex_switch_fex_domain(plus, domain);
  zwmadp_fex_gparams& params = plus.fex->params[static_cast<int>(domain)];
  if (plus.options.plus_mode == pro::PlusMode::tiled_v3)
    return zwmadp_freqex_dec_global_param_v3(params, Selector::all, plus.bits);
  return domain == Domain::coding ? zwmadp_freqex_dec_coding_global_param(params, all_groups, plus.bits)
                                  : zwmadp_freqex_dec_recon_global_param(params, all_groups, plus.bits);
}

Status zwmadp_plus_dec_fex(pro::zwmadp_plus_state& plus, bool& top_is_left) {
  if (!plus.tile.fex_coded) return Status::ok;
  channel_ext::FexChannels& channels = plus.chex->fex_channels;
  channels = choose_channels(plus);
  WMA_TRY(channel_ext::zwmadp_chex_tile_init(plus));
  if (channels.coded == 0 || !plus.has_bits()) return Status::ok;

  BitInput& bits = plus.bits;
  if (plus.options.fex_v1 && bits.flag()) return bits.corrupt();
  // In version 2 an extension that is the tile's last element has no flag of its own; its presence
  // follows from the tile header.
  const bool is_implied = plus.options.plus_v2 && plus.tile.last_element == pro::PlusElement::frequency_ext;
  if (!is_implied && !bits.flag()) return bits.commit();
  // An extension needs at least one chosen channel with coefficients of its own.
  if (!channels.some_coded) return bits.corrupt();

  zwmadp_freqex_switch_fex_domain(plus, Domain::coding);
  Tile tile(plus, channels.coded, plus.audio.subframe.size);
  WMA_TRY(zwmadp_freqex_dec_tile(tile));
  // Reached only after a tile has been decoded; the earlier returns leave the caller's value as it
  // was.
  top_is_left = tile.settings.recon_follows;
  return Status::ok;
}

}  // namespace vemo::wma::frequency_ext
