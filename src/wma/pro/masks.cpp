/*
 * Reads the masks, one value per band, and carries them between subframes of different sizes. The
 * resample map is built once from the band tables. For each subframe the last sent mask is first
 * brought to the present bands, and read_mask then adds changes to that result, or reads a first
 * mask if there is none.
 */
#include "wma/pro/masks.h"

#include "wma/pro/levels.h"
#include "wma/pro/mask_tables.h"

namespace vemo::wma::pro {
namespace {

void read_first_mask(Mask& mask, int band_count, int step, BitInput& bits) {
  for (int band = 0, value = 45 / step; band < band_count; ++band) {
    // Each value is coded as the difference from the one before. With a step of 2 the start is 22,
    // and symbols 58 and 63 give 20 and 23.
    value += zwmad_huff_dec_get(zwmadp_tbl_g_rgun_huff_dec_tbl_mask_vlcv3.data(), bits) - 60;
    mask.values[band] = value;
  }
}

// A run that passes the last band ends the update.
void read_mask_update(Mask& mask, int band_count, BitInput& bits) {
  for (int band = 0; band < band_count; ++band) {
    const int symbol = zwmad_huff_dec_get(zwmad_tbl_g_rgun_huff_dec_tbl_mask_rlcv3.data(), bits);
    if (symbol == end_symbol) return;
    const bool is_escape = symbol == escape_symbol;
    const int level = is_escape ? bits.number(8) : zwmad_tbl_g_rgun_level_mask_v3[symbol - first_pair_symbol];
    // The run is skipped before the change applies, and the loop then steps on: from band 0, a run
    // of 3 changes band 3 and continues at 4.
    band += is_escape ? bits.number(5) : zwmad_tbl_g_rgun_run_mask_v3[symbol - first_pair_symbol];
    const int change = bits.flag() ? level : -level;
    if (band < band_count) mask.values[band] += change;
  }
}

}  // namespace

void zwmadp_init_bark_resample_matrix(const StreamParams& stream, ResampleMap& map) {
  for (int to = 0; to < stream.size_levels; ++to) {
    const BandLayout& target = stream.band_tables[to];
    for (int from = 0; from < stream.size_levels; ++from) {
      const BandLayout& source = stream.band_tables[from];
      for (int band = 0, holder = 0; band < target.count; ++band) {
        // The search for a band starts from the holder of the band before it, and from 0 for each
        // new pair of sizes.
        holder = find_holder(source, from, centre_of(target, band, to), holder);
        map[to][from][band] = static_cast<uint8_t>(holder);
      }
    }
  }
}

void zwmadp_prep_resamp_mask_v3_ch(const zwmad_audio_obj& audio, const ResampleMap& map, ChannelMask& mask) {
  if (!mask.present) return;
  const Subframe& subframe = audio.subframe;
  const auto& holders = map[audio.stream.level_of(subframe.size)][audio.stream.level_of(mask.sent.sfrm_size)];
  for (int band = 0; band < subframe.bands->count; ++band) {
    // Taken from the mask as sent, not from the last resampled one, so repeated changes of size do
    // not add up their losses.
    mask.resampled.values[band] = mask.sent.values[holders[band]];
  }
  mask.resampled.complete(*subframe.bands, subframe.size);
  mask.is_new = false;
}

Status read_mask(const Subframe& subframe, bool is_due, ChannelMask& mask, BitInput& bits) {
  // The flag is read only when no mask is due; if it is clear, the mask stays as it is.
  if (!is_due && !bits.flag()) return bits.commit();
  // The step, 1 to 4, comes with the first mask and holds for its updates.
  const int step = mask.present ? mask.step : bits.number(2) + 1;
  Mask fresh = mask.resampled;
  if (mask.present) {
    read_mask_update(fresh, subframe.bands->count, bits);
  } else {
    read_first_mask(fresh, subframe.bands->count, step, bits);
  }
  // Nothing in `mask` has changed up to here, so a failed read can be repeated from the same
  // state.
  WMA_TRY(bits.commit());
  fresh.complete(*subframe.bands, subframe.size);
  mask.sent = fresh;
  mask.present = mask.is_new = true;
  mask.step = step;
  return Status::ok;
}

}  // namespace vemo::wma::pro
