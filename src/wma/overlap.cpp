/*
 * Joins each transformed block to the one before it by a windowed transition around their
 * boundary. The two zwmad_calc functions place the transitions, and the other functions take
 * window lengths and flat parts from them. zwmad_sub_frm_recon works in place on the channels of
 * the open subframe and drops fraction bits, while zwmad_ola_v3 joins separate buffers and keeps
 * them. In the other direction, zwmad_apply_win and then zwmad_apply_reflection_v3 turn samples
 * into transform inputs.
 */
#include "wma/overlap.h"

#include <algorithm>
#include <cstring>

#include "wma/audio.h"

namespace vemo::wma {
namespace {

Transition transition_around(int centre, int length, bool overlaps, int limit) {
  // The length of 0 leaves the kernels nothing to do, and the flat parts then meet at the
  // boundary. Otherwise, halving keeps a power of two: 2048 with a limit of 512 becomes 1024, then
  // 512.
  if (!overlaps) return {centre, centre};
  while (length > std::max(limit, min_window_size)) length /= 2;
  return {centre - length / 2, centre + length / 2};
}

void drop_fraction(int32_t* begin, const int32_t* end) {
  for (; begin < end; ++begin) *begin >>= coef_frac_bits;
}

// Finishes what lies outside the transition. Pro does not know the next size, so it leaves the second half of
// a subframe to the next.
void finish_flat_parts(const zwmad_audio_obj& audio, const zwmad_ch_info& channel, int half) {
  const int size = audio.subframe.size_adj;
  int32_t* boundary = channel.coef;
  if (audio.stream.coding == Coding::standard) {
    // The samples within reach of the next transition must keep their fraction bits. With a size
    // of 2048 and 512 to follow, the tail is 256 and the range ends at 1792.
    const int tail = zwmad_calc_q3_q4(audio.subframe.overlap, size, channel.next_size_adj).length() / 2;
    drop_fraction(boundary + half, boundary + size - tail);
  } else {
    // No sample may be shifted twice. With 1024 before 512, half is 256: this finishes -512 to
    // -256, and the range after it is empty because 256 is already size / 2.
    drop_fraction(boundary - channel.prev_size_adj / 2, boundary - half);
    drop_fraction(boundary + half, boundary + size / 2);
  }
}

int32_t weighted(int32_t value, int32_t weight) { return mul_shift<31>(value, weight); }

int32_t mean(int32_t a, int32_t b) { return wrap_add(a, b) >> 1; }

void move_samples(int32_t* to, const int32_t* from, int count) { std::memmove(to, from, count * sizeof *to); }

// In these three, `boundary` is the place in the output where the current block starts.
void ola_dct(Halves previous, Halves current, int half, Rotations window, int32_t* boundary) {
  const int32_t* current_end = current.dct + current.size;
  // The first value of the history and the last of the current block lie next to the boundary, so
  // both are copied in reverse. The first half of the current block is not output here.
  std::reverse_copy(previous.dct + half, previous.dct + previous.size / 2, boundary - previous.size / 2);
  kernel::zwmad_ola_v3_dct_no_flip_loop(previous.dct, current_end - half, boundary, half, window);
  std::reverse_copy(current_end - current.size / 2, current_end - half, boundary + half);
}

void ola_flipped_dct(Halves previous, Halves current, int half, Rotations window, int32_t* boundary) {
  const int flat = previous.size / 2 - half;
  // The flip comes first because the kernel and the last copy read the current block from its
  // start, in time order.
  kernel::zwmad_flip_coeff(current.dct, current.size);
  move_samples(boundary - previous.size / 2, previous.dct, flat);
  kernel::zwmad_ola_v3_dct_flip_loop(previous.dct + flat, current.dct, boundary, half, window);
  move_samples(boundary + half, current.dct + half, current.size / 2 - half);
}

void ola_with_dst(Halves previous, Halves current, bool is_history_finished, int half, Rotations window,
                  int32_t* boundary) {
  const int size = current.size;
  for (int j = half; j < previous.size / 2 && !is_history_finished; ++j) {
    boundary[-1 - j] = mean(previous.dct[j], previous.dst[j]);
  }
  for (int i = 0; i < half; ++i) {
    const int32_t dct = current.dct[size - half + i];
    const int32_t dst = current.dst[size - half + i];
    // i runs inwards from the edges of the transition, and j is the distance from the boundary:
    // with half = 4, i = 0 writes boundary[-4] and boundary[3].
    const int j = half - 1 - i;
    const int32_t early = is_history_finished
                              ? previous.dct[i]
                              : weighted(wrap_add(previous.dct[j], previous.dst[j]), window.cos[i]);
    const int32_t late = is_history_finished
                             ? previous.dct[size - 1 - i]
                             : weighted(wrap_sub(previous.dct[j], previous.dst[j]), window.sin[i]);
    // The DST's overlap has the opposite signs in its cross terms, so the two transforms can be
    // combined before weighting: (a cos - b sin) + (c cos + d sin) is (a + c) cos + (d - b) sin.
    // The mean then halves the sum.
    boundary[-1 - j] = mean(early, weighted(wrap_sub(dst, dct), window.sin[i]));
    boundary[j] = mean(late, weighted(wrap_add(dct, dst), window.cos[i]));
  }
  for (int j = half; j < size / 2; ++j)
    boundary[j] = mean(current.dct[size - 1 - j], current.dst[size - 1 - j]);
}

}  // namespace

Transition zwmad_calc_q1_q2(const OverlapRule& rule, int prev_size, int size) {
  // The subframe starts at size / 2 in these positions. After a size of 1024, one of 2048 has its
  // transition from 512 to 1536, if no limit applies.
  return transition_around(size / 2, std::min(prev_size, size), rule.ovl_at_start, rule.limit);
}

Transition zwmad_calc_q3_q4(const OverlapRule& rule, int size, int next_size) {
  return transition_around(3 * size / 2, std::min(size, next_size), rule.ovl_at_end, rule.limit);
}

void zwmad_sub_frm_recon(zwmad_audio_obj& audio) {
  const Subframe& subframe = audio.subframe;
  std::array<int32_t*, max_channels> boundaries{};
  std::array<int, max_channels> lengths{};
  int count = 0;
  for (const int c : subframe.channels()) {
    const zwmad_ch_info& channel = audio.ch_info[c];
    boundaries[count] = channel.coef;
    lengths[count] = zwmad_calc_q1_q2(subframe.overlap, channel.prev_size_adj, subframe.size_adj).length();
    // The ranges finished next and the kernels count in time order, so the flip must precede both.
    kernel::zwmad_flip_coeff(channel.coef, subframe.size_adj);
    finish_flat_parts(audio, channel, lengths[count++] / 2);
  }
  for (int i = 0; i < count; ++i) {
    const Rotations window = audio.transform.window(lengths[i]);
    // A pair shares one window, so only neighbours of equal length are joined: 512, 512, 256 makes
    // one pair and one single.
    if (i + 1 < count && lengths[i + 1] == lengths[i]) {
      kernel::zwmad_ola_stereo(boundaries[i], boundaries[i + 1], lengths[i] / 2, window);
      ++i;
    } else {
      kernel::zwmad_ola_mono(boundaries[i], lengths[i] / 2, window);
    }
  }
}

Status zwmad_ola_v3(const Transform& transform, const OverlapRule& rule, OlaMode mode, Halves previous,
                    Halves current, int32_t* output) {
  // With dst set, both transforms of the current block are read whatever mode.dct says.
  if (mode.dst ? mode.flip : !mode.dct) return Status::failed;
  const int length = zwmad_calc_q1_q2(rule, previous.size, current.size).length();
  const Rotations window = transform.window(length);
  int32_t* boundary = output + previous.size / 2;
  if (mode.dst) {
    ola_with_dst(previous, current, mode.dct, length / 2, window, boundary);
  } else {
    (mode.flip ? ola_flipped_dct : ola_dct)(previous, current, length / 2, window, boundary);
  }
  return Status::ok;
}

void zwmad_apply_win(const Transform& transform, const OverlapRule& rule, int32_t* samples, int prev_size,
                     int size, int next_size) {
  const Transition rise = zwmad_calc_q1_q2(rule, prev_size, size);
  const Transition fall = zwmad_calc_q3_q4(rule, size, next_size);
  const Rotations rising = transform.window(rise.length());
  const Rotations falling = transform.window(fall.length());
  std::fill(samples, samples + rise.begin, 0);
  // The samples between the two transitions keep their values. For sizes 512, 1024 and 1024
  // without a limit, zeros reach to 256, the rise to 768, and the fall runs from 1024 to 2048.
  kernel::zwmad_app_win_loop(samples + size / 2, rise.length() / 2, rising.sin, rising.cos);
  kernel::zwmad_app_win_loop(samples + 3 * size / 2, fall.length() / 2, falling.cos, falling.sin);
  std::fill(samples + fall.end, samples + 2 * size, 0);
}

void zwmad_apply_reflection_v3(int32_t* samples, int size) {
  const int half = size / 2;
  for (int i = 0; i < size / 4; ++i) {
    // In each quarter of the block, the sample i places from its start and the one i places from its end.
    Wrapping front[4];
    Wrapping back[4];
    // All eight samples are read before the results go back to the same places.
    for (int k = 0; k < 4; ++k) {
      front[k] = samples[k * half + i];
      back[k] = samples[(k + 1) * half - 1 - i];
    }
    // For size 8 and i = 0, places 0 and 4 get s[11] + s[12] and s[7] - s[0] for the DCT; places 8
    // and 12 get s[11] - s[12] and s[7] + s[0] for the DST.
    const Wrapping new_front[4] = {back[2] + front[3], back[1] - front[0], back[2] - front[3],
                                   back[1] + front[0]};
    const Wrapping new_back[4] = {front[2] + back[3], front[1] - back[0], front[2] - back[3],
                                  front[1] + back[0]};
    for (int k = 0; k < 4; ++k) {
      samples[k * half + i] = new_front[k].value;
      samples[(k + 1) * half - 1 - i] = new_back[k].value;
    }
  }
}

void zwmad_shift_history_v3(int32_t* history, const int32_t* block, int size, bool second_half) {
  move_samples(history, second_half ? block + size / 2 : block, size / 2);
}

}  // namespace vemo::wma
