/*
 * Reads the scales of one channel's band sets: first a mode for each set, then the values, either
 * symbol by symbol here or through the run-level coder. The values are left as coded, so the
 * caller has to resolve them by the mode stored in each set. Modes come first because they choose
 * the code tree and decide how many values are left to read.
 */
#include "wma/frequency_ext/scales.h"

namespace vemo::wma::frequency_ext {
namespace {

// Fine scales take 7 bits, 0 to 127. Otherwise 31 is an escape to 3 more bits: 31 and then 5 give
// 36, and the range ends at 38.
int read_first_value(int step, BitInput& bits) {
  if (step == fine_scales) return bits.number(7);
  const int value = bits.number(5);
  return value == 31 ? value + bits.number(3) : value;
}

// `first` is the mode of the first set.
ScaleMode read_later_mode(int step, ScaleMode first, BitInput& bits) {
  using enum ScaleMode;
  if (step == fine_scales) return bits.flag() ? from_earlier_tile : first;
  return std::array{from_earlier_tile, first, interpolated}[read_one_of_three(bits)];
}

// Symbols below the escape give -32 to 64. The escape goes on at either end: an excess of 0 gives
// -33 or 65.
int read_band_delta(Tree tree, BitInput& bits) {
  constexpr int escape = 97;
  const int symbol = zwmad_huff_dec_get(tree, bits);
  if (symbol != escape) return symbol - 32;
  const int excess = read_continued(5, bits, 127);
  return bits.flag() ? -33 - excess : 65 + excess;
}

int read_value(const Codes& codes, ScaleMode mode, BitInput& bits) {
  if (mode <= ScaleMode::absolute) return read_band_delta(codes.zwmadp_tbl_fex_sc1_delta, bits);
  const Tree tree = mode == ScaleMode::from_earlier_tile    ? codes.zwmadp_tbl_fex_sc1_set
                    : mode == ScaleMode::from_first_channel ? codes.zwmadp_tbl_fex_sc1_pred
                                                            : codes.zwmadp_tbl_fex_sc1_tile;
  return zwmad_huff_dec_get(tree, bits) - 16;
}

}  // namespace

int read_set_modes(int step, const ScaleRequest& request, BitInput& bits) {
  using enum ScaleMode;
  if (request.form == ScaleForm::predicted) {
    for (ScaleSet& set : request.sets) set.mode = from_first_channel;
    return bits.flag() ? with_sign(bits.number(step == fine_scales ? 4 : 2) + 1, bits) : 0;
  }
  for (ScaleSet& set : request.sets) {
    if (request.form == ScaleForm::recon_bands) {
      set.mode = bits.flag() ? plain : absolute;
    } else if (&set == request.sets.data()) {
      set.mode = bits.flag() ? absolute : from_base_level;
    } else {
      // The first set has its mode by now, as the loop goes in order.
      set.mode = read_later_mode(step, request.sets[0].mode, bits);
    }
    if (set.mode != absolute) continue;
    // Read even for an empty set, to keep the place in the bit stream.
    const int first = read_first_value(step, bits);
    if (!set.values.empty()) set.values[0] = first;
  }
  return 0;
}

Status zwmadp_freqex_dec_scales_c1(Tile& tile, const ScaleRequest& request) {
  const int offset = read_set_modes(fine_scales, request, tile.bits);
  for (const ScaleSet& set : request.sets) {
    for (int32_t& value : coded_values(set))
      value = read_value(tile.plus.codes().fex, set.mode, tile.bits) + offset;
    WMA_TRY(tile.bits.commit());
  }
  return Status::ok;
}

Status read_scale_sets(Tile& tile, int step, const ScaleRequest& request) {
  if (step == fine_scales) return zwmadp_freqex_dec_scales_c1(tile, request);
  if (step == coarse_scales) return zwmadp_freqex_dec_scales_c3(tile, request);
  return tile.bits.fail(Status::failed);
}

Status zwmadp_freqex_dec_scales(Tile& tile, std::span<ScaleSet> sets, int values_before) {
  if (sets.empty()) return Status::ok;
  // The first channel has no other to be predicted from, so no flag is read for it.
  const ScaleForm form = tile.ordinal() > 0 && tile.bits.flag() ? ScaleForm::predicted : ScaleForm::own;
  return read_scale_sets(tile, tile.params.code_mode, {sets, form, values_before});
}

}  // namespace vemo::wma::frequency_ext
