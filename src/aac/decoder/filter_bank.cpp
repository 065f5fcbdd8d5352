/*
 * Turns each channel's spectrum into 1,024 time samples in place. synthesise() transforms the
 * lines into the scratch buffer, and zaacd_win_ola() windows the result, adds the first half to
 * the overlap of the block before and keeps the second half for the next. The scratch buffer is
 * shared, so channels are finished one after another, while each slot has an overlap of its own.
 * An independently switched coupling channel goes the same way and is mixed in last.
 */
#include "aac/decoder/filter_bank.h"

#include <algorithm>

#include "aac/decoder/coupling.h"
#include "aac/decoder/filter_bank_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::aac {
namespace {

constexpr int slope_end = flat_length + short_length;

// `row_width` neighbouring points share a twiddle. -1 is avoided, as the kernels' products require.
template <int Span>
constexpr PassTwiddles<Span> pass_twiddles(int row_width) {
  const auto q31 = [](double x) { return std::max(table_math::to_fixed(x, 31), -INT32_MAX); };
  PassTwiddles<Span> twiddles{};
  for (int leg = 1; leg <= 3; ++leg) {
    for (int i = 0; i < Span; ++i) {
      // With a span of 8 and rows of 4, points 0 to 3 have angle 0, and points 4 to 7 all have
      // 4/16 of a half turn, 45 degrees, on leg 1.
      const double half_turns = leg * (i - i % row_width) / (2.0 * Span);
      twiddles.cos[leg - 1][i] = q31(table_math::cos_pi(half_turns));
      twiddles.sin[leg - 1][i] = q31(table_math::sin_pi(half_turns));
    }
  }
  return twiddles;
}

// The first half of a long_stop window: zeros, a short slope, ones.
void add_stop_half(const int32_t* values, const Overlap& overlap, int32_t* output) {
  const int32_t* old = overlap.samples.data();
  std::copy_n(old, flat_length, output);
  kernel::zaacd_wola(short_length, short_window(overlap.shape), values + flat_length, old + flat_length,
                     output + flat_length);
  // Where the window is one the value is still halved, as in keep_start_half(), so that old and
  // new samples are added at the same scale.
  for (int i = slope_end; i < frame_length; ++i) output[i] = wrap_add(old[i], values[i] >> 1);
}

// The second half of a long_start window: ones, a short slope, zeros.
void keep_start_half(WindowShape shape, const int32_t* values, int32_t* overlap) {
  for (int i = 0; i < flat_length; ++i) overlap[i] = values[i] >> 1;
  kernel::zaacd_rev_win(short_length, short_window(shape), values + flat_length, overlap + flat_length);
  // Clears what the previous block left here, which would otherwise be added to the next one.
  std::fill(overlap + slope_end, overlap + frame_length, 0);
}

// The frame ends in the middle of a slope, so every slope is added in two pieces.
void add_short_blocks(WindowShape shape, const int32_t* blocks, Overlap& overlap, int32_t* output) {
  constexpr int piece = short_length / 2;
  // The old overlap moves to the output before it is cleared, as both buffers then collect the
  // sums of neighbouring windows.
  std::ranges::copy(overlap.samples, output);
  overlap.samples.fill(0);
  const auto at = [&](int time) {
    return time < frame_length ? output + time : &overlap.samples[time - frame_length];
  };
  for (int window = 0; window < short_windows; ++window, blocks += 2 * short_length) {
    const int32_t* rising = short_window(window == 0 ? overlap.shape : shape);
    const int32_t* falling = short_window(shape);
    // Window 4 rises from 448 + 4 x 128 = 960, so its first 64 samples end the output and the next
    // 64 begin the overlap. No piece crosses that border.
    for (const int offset : {0, piece}) {
      int32_t* first = at(flat_length + window * short_length + offset);
      int32_t* second = at(slope_end + window * short_length + offset);
      kernel::zaacd_wola(piece, rising + offset, blocks + offset, first, first);
      // The falling slope is the rising one read backwards, so its first piece takes the upper
      // half of the table and its second the lower.
      kernel::zaacd_rev_wola(piece, falling + piece - offset, blocks + short_length + offset, second, second);
    }
  }
}

void synthesise(Channel& channel, Overlap& overlap, TransformScratch& scratch) {
  const WindowLayout& layout = channel.stream.layout;
  const int lines = layout.is_short() ? short_length : frame_length;
  for (int first = 0; first < frame_length; first += lines) {
    // Each transform gives twice as many values as it has lines, hence the doubled index: the
    // second short block starts at 256.
    zaacd_imdct(2 * lines, &channel.values[first], &scratch[2 * first]);
  }
  zaacd_win_ola(layout.sequence, layout.shape, scratch.data(), overlap, channel.values.data());
}

}  // namespace

// The first table has an angle for each point; the others repeat each angle over a row of four, so
// the second holds 32 different angles per leg.
constexpr LongFftTwiddles zaacd_tbl_fft_tw_l = {pass_twiddles<128>(1), pass_twiddles<128>(4),
                                                pass_twiddles<32>(4), pass_twiddles<8>(4)};
constexpr ShortFftTwiddles zaacd_tbl_fft_tw_s = {pass_twiddles<16>(1), pass_twiddles<16>(4)};

// The three digits of base 4 in reverse order, counted in rows.
constexpr std::array<uint16_t, long_points / 8> zaacd_tbl_bit_rev_l = table_math::make_table<long_points / 8>(
    [](int i) { return static_cast<uint16_t>(4 * (i / 16 + i / 4 % 4 * 4 + i % 4 * 16)); });

// The data alternate between buffers: lines to the output, to its upper half, back to the lines
// and to the output again. The headroom must therefore be measured before the lines are
// overwritten.
void zaacd_imdct(int n, int32_t* lines, int32_t* output) {
  const bool is_long = n == 2 * frame_length;
  // One bit more than the logarithm of the number of complex points, n/4: 512 points give 9 + 1,
  // 64 give 6 + 1.
  const int growth_bits = is_long ? 10 : 7;  // what the FFT may add
  const int headroom = kernel::zaacd_max_norm(n, lines);
  int32_t* rows = output + n / 2;
  kernel::zaacd_pre_fft(n, headroom - growth_bits, lines, output);
  kernel::zaacd_rad4_bfly(n, output, rows);
  (is_long ? kernel::zaacd_pr_long : kernel::pr_short)(rows, lines);
  kernel::zaacd_post_fft(n, headroom - 12, lines, output);
}

void zaacd_win_ola(WindowSequence sequence, WindowShape shape, const int32_t* transformed, Overlap& overlap,
                   int32_t* output) {
  int32_t* kept = overlap.samples.data();
  if (sequence == WindowSequence::eight_short) {
    add_short_blocks(shape, transformed, overlap, output);
  } else {
    if (sequence == WindowSequence::long_stop) {
      add_stop_half(transformed, overlap, output);
    } else {
      kernel::zaacd_wola(frame_length, long_window(overlap.shape), transformed, kept, output);
    }
    if (sequence == WindowSequence::long_start) {
      keep_start_half(shape, transformed + frame_length, kept);
    } else {
      kernel::zaacd_rev_win(frame_length, long_window(shape), transformed + frame_length, kept);
    }
  }
  // Set last, because the rising slope above needs the shape with which the previous block fell;
  // the two slopes must match for their aliasing to cancel.
  overlap.shape = shape;
}

void zaacd_itf(RawBlock& block, const ElementMap& elements, FilterBankState& state,
               TransformScratch& scratch) {
  for (int slot = 0; slot < block.channel_count; ++slot)
    synthesise(block.channels[slot], state.slots[slot], scratch);
  // All targets must be time signals by now, since the mix adds samples to samples. Coupling at an
  // earlier point needs no synthesis of its own.
  if (block.has_coupling && block.coupling.point == CouplingPoint::after_filter_bank) {
    synthesise(block.coupling.channel, state.coupling, scratch);
    zaacd_mix_cc(CouplingPoint::after_filter_bank, elements, block);
  }
}

}  // namespace vemo::aac
