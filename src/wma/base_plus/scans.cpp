/*
 * Reads a channel's levels in one of four ways, which the first bits select. The fields of that
 * way come first, and then read_levels decodes a whole subframe into a scratch buffer and moves
 * the non-zero levels to their bins. The periodic and centred ways differ from the plain one in
 * how a position becomes a bin, with a table built in bp_order; the predicted way keeps the plain
 * order and adds a filter's output afterwards. Both buffers are shared by the channels and
 * overwritten by the next one.
 */
#include "wma/base_plus/scans.h"

#include <numeric>

#include "wma/base_plus/state.h"

namespace vemo::wma::base_plus {
namespace {

// The order matters, as the coded number is cast to this type.
enum class Scan : uint8_t { plain, predicted, periodic, centred };

// Reads a subframe's worth of levels, always in the adaptive variant, and puts each at bin_of(position).
template <typename BinOf>
Status read_levels(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target, BinOf bin_of) {
  pro::LevelSyntax syntax = plus.core.level_syntax(channel);
  // Set in the local copy; the adaptive table has to be present.
  syntax.adaptive = &*plus.tables.adaptive;
  int32_t* levels = plus.bp->levels.data();
  WMA_TRY(pro::zwmadp_bp_get_nxt_run_dec_rl(syntax, levels, plus.bits));
  for (int position = 0; position < syntax.count; ++position) {
    // bin_of is called for non-zero levels only, in rising position. read_centred counts its runs
    // on that.
    if (levels[position] == 0) continue;
    const int bin = bin_of(position);
    // With 512 levels and a target of 400 bins, bin 450 is dropped, but bin 512 is corrupt.
    if (bin >= syntax.count) return report_corruption();
    if (bin < std::ssize(target)) target[bin] = levels[position];
  }
  return Status::ok;
}

Status zwmadp_bp_dec_coefs(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target) {
  return read_levels(plus, channel, target, std::identity());
}

// The levels are what remains after a prediction from those below them, with a filter for each segment.
Status read_predicted(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target) {
  constexpr int most = 8;  // taps, and segments
  BitInput& bits = plus.bits;
  const int size = plus.audio.subframe.size;
  const int tap_count = 1 << read_one_of_four(bits);
  const int frac_bits = bits.number(3) + 1;
  // A size of 1024 takes 3 bits, for 1 to 8 segments, which `taps` has just enough room for; 512
  // takes 2 bits, for 1 to 4.
  const int segment_count = bits.number(zwmad_log2(std::min(size / 128, most))) + 1;
  // A single segment is predicted without a flag.
  const uint32_t predicted_segments = segment_count > 1 ? bits.read(segment_count) : 1;
  if (size % segment_count != 0) return bits.corrupt();
  std::array<std::array<int32_t, most>, most> taps{};
  for (auto& filter : std::span(taps).first(segment_count)) {
    // With 3 fraction bits a tap has 5 bits and runs from -15 to 16 eighths. Taps are sent even
    // for segments that are not predicted.
    for (int32_t& tap : std::span(filter).first(tap_count))
      tap = bits.number(frac_bits + 2) + 1 - (2 << frac_bits);
  }
  WMA_TRY(zwmadp_bp_dec_coefs(plus, channel, target));

  const int shift = plus.core.out_shift;
  // Goes upwards, since each prediction uses the finished values below it, also across the start
  // of a segment. The first tap_count bins have too few below them and stay as read.
  for (int i = tap_count; i < std::ssize(target); ++i) {
    const int segment = i / (size / segment_count);
    if (!(predicted_segments >> segment & 1)) continue;
    // Starts at one half, to round. With 3 fraction bits, one tap of 12 and a level of 3 below, 4
    // + 36 = 40 gives 5, which is shifted back up before it is added.
    Wrapping sum = 1 << (frac_bits - 1);
    for (int t = 0; t < tap_count; ++t) sum += Wrapping(taps[segment][t]) * (target[i - 1 - t] >> shift);
    target[i] = wrap_add(target[i], (sum >> frac_bits << shift).value);
  }
  return Status::ok;
}

Status read_periodic(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target) {
  BitInput& bits = plus.bits;
  const int size = plus.audio.subframe.size;
  const int whole_period = bits.number(zwmad_log2(size / 16)) + 1;
  if (whole_period < 8) return bits.corrupt();
  Comb comb{};
  // In eighths of a bin: 10 whole bins and 3 eighths make 83.
  comb.period = 8 * whole_period + bits.number(3);
  comb.first_tooth = bits.number(3);
  const int whole_teeth = 8 * size / comb.period;
  comb.last_tooth = bits.number(ceil_log2(whole_teeth));
  comb.width = bits.number(2);
  const auto order = plus.bp->bp_order.span().first(size);
  // The field can hold more than there are teeth: 512 bins with period 83 have 49, but its 6 bits
  // reach 63.
  if (comb.last_tooth > whole_teeth || !make_periodic_order(comb, order)) return bits.corrupt();
  return read_levels(plus, channel, target, [&](int position) { return order[position]; });
}

Status read_centred(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target) {
  BitInput& bits = plus.bits;
  const int size = plus.audio.subframe.size;
  const int centre = bits.number(zwmad_log2(size / 8)) + 1;
  const int offset = centre > 3 ? bits.number(ceil_log2(centre / 2)) : 0;
  const auto order = plus.bp->bp_order.span().first(size / 4);
  make_centred_order(centre, offset, order);
  int previous = -1;
  int bin = -1;
  return read_levels(plus, channel, target, [&](int position) {
    // The zeros since the last level are looked up as a run. If run 2 stands for 6, the bin moves
    // on by 7. Runs beyond the table stand for themselves.
    const int run = position - std::exchange(previous, position) - 1;
    return bin += (run < std::ssize(order) ? order[run] : run) + 1;
  });
}

}  // namespace

Status read_scanned_levels(pro::zwmadp_plus_state& plus, int channel, std::span<int32_t> target) {
  switch (static_cast<Scan>(read_one_of_four(plus.bits))) {
    case Scan::plain: return zwmadp_bp_dec_coefs(plus, channel, target);
    case Scan::predicted: return read_predicted(plus, channel, target);
    case Scan::periodic: return read_periodic(plus, channel, target);
    default: return read_centred(plus, channel, target);
  }
}

bool make_periodic_order(const Comb& comb, std::span<int16_t> order) {
  // Rounds to the nearest bin: tooth 3 of period 83 has its centre at 31, and with width 2 starts
  // at 29.
  const auto start_of = [&](int tooth) { return std::max((4 + tooth * comb.period) / 8 - comb.width, 0); };
  const auto size = static_cast<int>(order.size());
  const int end = start_of(comb.last_tooth);
  // Checked before `order` is written. Bins before the first tooth and from the last one on keep
  // their own positions, and equal teeth leave the whole order plain.
  if (comb.first_tooth > comb.last_tooth || end >= size || comb.last_tooth >= size / 8) return false;

  // The first round takes width + 1 bins of each tooth, and each later round one more.
  std::iota(order.begin(), order.end(), 0);
  for (int position = start_of(comb.first_tooth), from = 0, to = comb.width + 1; position < end;
       from = to++) {
    for (int tooth = comb.first_tooth; tooth < comb.last_tooth; ++tooth) {
      // Stopping at the next tooth keeps a bin from being placed twice. With period 32, teeth 1 to
      // 3 and width 1, positions 3 to 10 get bins 3, 4, 7, 8, then 5, 9, then 6, 10.
      const int stop = std::min(start_of(tooth) + to, start_of(tooth + 1));
      for (int bin = start_of(tooth) + from; bin < stop; ++bin) order[position++] = static_cast<int16_t>(bin);
    }
  }
  return true;
}

void make_centred_order(int centre, int offset, std::span<int16_t> order) {
  std::iota(order.begin(), order.end(), 0);
  int index = offset;
  const auto add = [&](int run) { order[index++] = static_cast<int16_t>(run); };
  // Closes in from both ends until they meet, so each run appears once. Centre 6 and offset 2 give
  // 6, 2, 5, 7, 3, 4, 8 from index 2 on. The last test keeps the meeting point, here 4, from being
  // added twice.
  for (int k = 0; offset + k <= centre - k; ++k) {
    add(centre - k);
    if (k > 0) add(centre + k);
    if (offset + k < centre - k) add(offset + k);
  }
}

}  // namespace vemo::wma::base_plus
