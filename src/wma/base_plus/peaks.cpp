/*
 * Reads single strong coefficients, the peaks, and writes them over the spectrum from peak_limit
 * on. Each channel keeps a list of positions between subframes, which the stream can move, drop or
 * add to. The list is stored in bins of a whole frame and scaled to the current subframe while in
 * use. Reading also changes the scale factors of the bands beyond the limit, so read_peaks must be
 * followed by restore_scale_factors once they have been used.
 */
#include "wma/base_plus/peaks.h"

#include "wma/base_plus/state.h"
#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/frequency_ext.h"

namespace vemo::wma::base_plus {
namespace {

// clang-format off
constexpr uint16_t band_delta_tree[] = {
    0x0004, 0x000B, 0x001A, 0x8803, 0x9006, 0x9002, 0x0002, 0x9007, 0x9409, 0x9409, 0x940C, 0x940C, 0x8C04,
    0x8C04, 0x0002, 0x0009, 0x980E, 0x0003, 0x940A, 0x940A, 0x9C00, 0x9C00, 0x9C0F, 0x9C0F, 0x940B, 0x940B,
    0x940D, 0x940D, 0x8C05, 0x8C05, 0x9008, 0x9001};
constexpr uint16_t move_tree[] = {
    0x0004, 0x880B, 0x8405, 0x8405, 0x9004, 0x0003, 0x8C06, 0x8C06, 0x9807, 0x9803, 0x0002, 0x0005,
    0x9C08, 0x9C08, 0x9C02, 0x9C02, 0x0004, 0xA001, 0x9C09, 0x9C09, 0xA40A, 0xA40A, 0xA400, 0xA400};
constexpr uint16_t amplitude_tree[] = {0x8400, 0x8400, 0x8801, 0x0001, 0x8C02, 0x8C02, 0x9003, 0x9004};
constexpr uint16_t four_shapes_tree[] = {0x8400, 0x8400, 0x0002, 0x8802, 0x8C03, 0x8C03, 0x8C01, 0x8C01};
constexpr uint16_t seven_shapes_tree[] = {
    0x0004, 0x8800, 0x0006, 0x8802, 0x8C03, 0x8C03, 0x8C05, 0x8C05, 0x8C06, 0x8C06, 0x9004, 0x9001};
// clang-format on

// A peak's bin and the next, in halves of its magnitude.
constexpr int shapes[7][2] = {{2, 0}, {2, -2}, {-1, 2}, {2, -1}, {2, 2}, {1, 2}, {2, 1}};

constexpr int magnitude_frac_bits = 16;

// The tile's own scale factors if there is one, otherwise the core's. Changing and restoring must
// see the same base_plus_peeked, or the copy would go back to the wrong place.
std::span<int32_t> scale_factors_of(pro::zwmadp_plus_state& plus, int channel) {
  if (!plus.tile.base_plus_peeked) {
    return std::span(plus.core.header.channels[channel].mask.active().values)
        .first(plus.audio.subframe.bands->count);
  }
  return std::span(plus.bp->channels[channel].scale_factors.bp_sf).first(plus.bp->sf_bands.count);
}

// Symbols 0 to 13 stand for -3 to 10. The escapes add three bits and extend this to -11 at one end
// and 18 at the other.
int read_band_delta(BitInput& bits) {
  constexpr int high_escape = 14;
  constexpr int low_escape = 15;
  const int symbol = zwmad_huff_dec_get(band_delta_tree, bits);
  if (symbol == low_escape) return -4 - bits.number(3);
  return symbol == high_escape ? 11 + bits.number(3) : symbol - 3;
}

// The bands that only peaks can reach all get one scale factor, relative to that of the last band before
// them.
void adjust_scale_factors(pro::zwmadp_plus_state& plus, int channel) {
  Peaks& peaks = plus.bp->peaks;
  const std::span<int32_t> values = scale_factors_of(plus, channel);
  const int32_t* edges =
      plus.tile.base_plus_peeked ? plus.bp->sf_bands.edges.data() : plus.audio.subframe.bands->edges.data();
  // The first band that starts at the limit or later. With edges 0, 4, 8, 12 and 16 and a limit of
  // 10, band 3 is changed, relative to band 2. If no band starts so late, the change is still read
  // but has no effect.
  const ptrdiff_t kept = std::lower_bound(edges, edges + values.size(), peaks.peak_limit) - edges;
  std::ranges::copy(values, peaks.peak_saved_bands[channel].emplace().begin());
  std::ranges::fill(values.subspan(kept),
                    values[std::max<ptrdiff_t>(kept - 1, 0)] + read_band_delta(plus.bits));
}

// From a frame of 2048 to a subframe of 512 the shift is -2, which takes position 1000 to 250.
void zwmadp_bp_peak_rescale(PeakList& list, int from_size, int to_size) {
  for (int32_t& position : list.positions())
    position = shift_signed(position, zwmad_log2(to_size) - zwmad_log2(from_size));
}

// Moves each peak by up to 5 bins either way. Survivors are packed to the front, which is possible
// in place because kept never overtakes the position being read. Positions may pass the end of the
// subframe, where nothing is written, and may end up out of order.
Status move_peaks(PeakList& list, int size, BitInput& bits) {
  constexpr int drop_symbol = 11;
  int kept = 0;
  for (const int32_t position : list.positions()) {
    const int symbol = zwmad_huff_dec_get(move_tree, bits);
    if (symbol == drop_symbol) continue;
    const int moved = position + symbol - 5;
    if (moved < 0 || moved >= 4 * size) return bits.fail(Status::not_allowed);
    list.peak_pos[kept++] = moved;
  }
  list.peak_count = kept;
  return Status::ok;
}

Status add_peaks(PeakList& list, int limit, int size, BitInput& bits) {
  const int room = PeakList::peak_max - list.peak_count;
  if (room == 0) return bits.fail(Status::not_allowed);
  // Up to three bits give 1 to 8 peaks, and a full 8 is extended if there is room for more than
  // one beyond it. With room for 20, four more bits allow 8 to 23, so the result still has to be
  // checked.
  int count = bits.number(std::min(3, ceil_log2(room))) + 1;
  if (count == 8 && room > 9) count += bits.number(ceil_log2(room - 8));
  if (count > room) return bits.fail(Status::not_allowed);
  const int short_gaps = bits.flag() ? 3 : 0;  // those below this have a code of two bits
  const int widest = zwmad_log2(bits.flag() ? size / 8 : size);

  // Each position is relative to the one before. With short gaps and a limit of 300, a code of 1
  // gives 299 + 1 + 1 = 301, whereas 3 followed by 10 gives 299 + 1 + 3 + 10 = 313. Without them
  // the gap is always read at full width.
  for (int position = limit - 1; count > 0; --count) {
    if (position >= size) return bits.fail(Status::not_allowed);
    const int width = std::min(ceil_log2(std::max(size - position - 1 - short_gaps, 1)), widest);
    const int gap = short_gaps > 0 ? bits.number(2) : 0;
    position += 1 + gap + (gap == short_gaps ? bits.number(width) : 0);
    // Inserted among the moved peaks by position, because write_peaks skips whatever lies behind
    // the last peak written.
    int place = list.peak_count++;
    for (; place > 0 && list.peak_pos[place - 1] > position; --place)
      list.peak_pos[place] = list.peak_pos[place - 1];
    list.peak_pos[place] = position;
  }
  return Status::ok;
}

// The values of a peak's two bins. Without a `shape_code` it has the first shape.
std::array<int32_t, 2> read_values(const NonLinearQuantiser& quantiser, Tree shape_code, BitInput& bits) {
  constexpr int escaped_level = 5;
  int level = zwmad_huff_dec_get(amplitude_tree, bits) + 1;
  // The highest symbol adds four bits, for levels 5 to 20. Even twice the magnitude of level 20
  // fits in 32 bits.
  if (level == escaped_level) level += bits.number(4);
  const int* shape = shapes[shape_code ? zwmad_huff_dec_get(shape_code, bits) : 0];
  const auto magnitude = static_cast<int32_t>(quantiser.magnitude(level));
  const int32_t value = bits.flag() ? -magnitude : magnitude;
  return {value * shape[0] / 2, value * shape[1] / 2};
}

void write_peaks(pro::zwmadp_plus_state& plus, int channel, PeakList& list, Tree shape_code) {
  Peaks& peaks = plus.bp->peaks;
  pro::ChannelSpectrum& spectrum = plus.core.spectra[channel];
  const auto write = [&](int bin, int32_t value) {
    // The values of such a bin have been read by now, and only the writing is left out.
    if (bin >= plus.audio.subframe.size || spectrum.is_derived) return;
    // Replaces what is there. The shift goes from Q16 to out_shift fractional bits: with out_shift
    // at 4, 65536 becomes 16.
    plus.audio.ch_info[channel].coef[bin] = value >> (magnitude_frac_bits - plus.core.out_shift);
    spectrum.coded_end = std::max(spectrum.coded_end, bin + 1);
    // Without a tile the bins join the core's mask of coded bins.
    if (!plus.tile.base_plus_peeked) pro::zwmadp_freqex_set_non_zero_mask(plus.masks, bin);
  };
  pro::zwmadp_freqex_set_group(plus, channel);
  for (int first_free = peaks.peak_limit - 1; const int32_t position : list.positions()) {
    const auto [own, next] = read_values(peaks.peak_nlq, shape_code, plus.bits);
    // A peak occupies two bins even if its second value is 0. One that starts below the limit or
    // in the last peak's pair is passed over, but only after its values have been read, or the
    // following peaks would be misread.
    if (position < first_free) continue;
    write(position, own);
    if (next != 0) write(position + 1, next);
    first_free = position + 2;
  }
}

void zwmadp_plus_dec_base_peak(pro::zwmadp_plus_state& plus) {
  Peaks& peaks = plus.bp->peaks;
  // The flag is in the stream only if all the conditions before it hold, so it has to be tested
  // last.
  peaks.peaks_here = plus.tile.peaks_coded && !plus.fresh_start && plus.has_bits() &&
                     !plus.core.is_silent() && plus.bits.flag();
  peaks.peak_limit = plus.core.coded_end;
  if (!plus.tile.base_plus_peeked || frequency_ext::has_fixed_start(plus)) return;
  // Above a tile the limit follows the highest coefficient of the channels, leaving out those that
  // zwmadp_chex_get_fex_ch maps to another.
  peaks.peak_limit = 1;
  for (const int c : plus.audio.subframe.channels()) {
    if (channel_ext::zwmadp_chex_get_fex_ch(plus, c) != c) continue;
    peaks.peak_limit = std::max(peaks.peak_limit, plus.core.spectra[c].coded_end);
  }
}

// The channel's list is empty unless this succeeds with peaks.
Status zwmadp_plus_dec_base_peak_ch(pro::zwmadp_plus_state& plus, int channel) {
  Peaks& peaks = plus.bp->peaks;
  BitInput& bits = plus.bits;
  // The list is taken out at once and put back only at the very end, so that each earlier return
  // leaves it empty. The old copy of the scale factors goes too, or restore_scale_factors would
  // bring it back.
  PeakList list = std::exchange(peaks.lists[channel], {});
  peaks.peak_saved_bands[channel].reset();
  if (!peaks.peaks_here || !plus.has_bits()) return Status::ok;
  adjust_scale_factors(plus, channel);
  const bool is_coded = plus.audio.ch_info[channel].coded;
  const bool moves = is_coded && bits.flag();
  const bool adds = is_coded && bits.flag();
  // The scale factors stay changed even if the channel gets no peaks here.
  if (!moves && !adds) return bits.commit();
  if (moves && list.peak_count == 0) return bits.fail(Status::not_allowed);

  // The first peaks of a frame choose the curve for the rest of it.
  if (std::exchange(peaks.peak_nlq_pending, false))
    peaks.peak_nlq = zwmadp_base_plus_set_non_linear_quant(bits.number(2));
  // A first bit of 0 means no shapes, 10 the four and 11 the seven.
  const Tree shape_code = !bits.flag() ? nullptr : bits.flag() ? seven_shapes_tree : four_shapes_tree;
  const int size = plus.audio.subframe.size;
  // Old peaks do not outlast a subframe that only adds, and move_peaks then has nothing to read.
  if (!moves) list = {};
  zwmadp_bp_peak_rescale(list, plus.audio.stream.frame_size, size);
  WMA_TRY(move_peaks(list, size, bits));
  if (adds) WMA_TRY(add_peaks(list, peaks.peak_limit, size, bits));
  write_peaks(plus, channel, list, shape_code);
  WMA_TRY(bits.commit());
  zwmadp_bp_peak_rescale(list, size, plus.audio.stream.frame_size);
  peaks.lists[channel] = list;
  return Status::ok;
}

}  // namespace

Status read_peaks(pro::zwmadp_plus_state& plus) {
  zwmadp_plus_dec_base_peak(plus);
  for (const int c : plus.audio.subframe.channels()) WMA_TRY(zwmadp_plus_dec_base_peak_ch(plus, c));
  return Status::ok;
}

void restore_scale_factors(pro::zwmadp_plus_state& plus) {
  for (const int c : plus.audio.subframe.channels()) {
    const std::span<int32_t> values = scale_factors_of(plus, c);
    // Channels whose scale factors were not changed have no copy and are left alone.
    if (const auto& saved = plus.bp->peaks.peak_saved_bands[c])
      std::copy_n(saved->begin(), values.size(), values.begin());
  }
}

}  // namespace vemo::wma::base_plus
