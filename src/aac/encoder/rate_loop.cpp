/*
 * Chooses one gain for a whole channel by quantising it repeatedly and counting the bits. zaace_fq
 * takes a budget from the reservoir, runs the search and settles the bits used, so channel 0 has
 * to come before channel 1 in each frame. During the search the channel's lines hold magnitudes;
 * apply_signs turns them into signed values once a gain is found. The last gain is kept as the
 * start of the next search.
 */
#include "aac/encoder/rate_loop.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "aac/encoder/block_writer.h"
#include "aac/encoder/gain_search.h"
#include "aac/encoder/quantiser.h"

namespace vemo::aac::encoder {
namespace {

// Leaves room for the longest headers.
constexpr int max_counted_bits = max_bits_per_channel - 36;

// The higher the bit rate, the less one step of gain matters.
int patience_for(int channel_kilobits) {
  // Counts the limits that the rate does not exceed: 24 kbit/s is within 32 and 64, which gives a
  // patience of 5, and anything above 64 gives 3.
  constexpr int limits[] = {8, 16, 32, 64};
  return 3 + static_cast<int>(
                 std::ranges::count_if(limits, [&](int limit) { return channel_kilobits <= limit; }));
}

// The defaults describe a band of zeros, which costs no bits for its lines.
struct BookChoice {
  uint8_t book = codebook::zero;
  int bits = 0;
};

BookChoice cheapest_book(std::span<const int32_t> magnitudes) {
  struct Candidates {
    int32_t largest;
    uint8_t first_book;
    uint8_t last_book;
  };
  static constexpr Candidates by_largest[] = {{1, 1, 3}, {2, 3, 5},   {4, 5, 7},
                                              {7, 7, 9}, {12, 9, 10}, {INT32_MAX, 11, 11}};
  const int32_t largest = zaace_fq_ix_max(magnitudes);
  if (largest == 0) return {};
  // Finds the first row whose limit is not below the largest magnitude: 3 selects the row of 4, so
  // books 5 to 7 are compared. The rows must stay in ascending order, and INT32_MAX ends them so
  // that a row is always found.
  const Candidates& candidates = *std::ranges::lower_bound(by_largest, largest, {}, &Candidates::largest);
  BookChoice best = {.bits = INT_MAX};
  for (uint8_t book = candidates.first_book; book <= candidates.last_book; ++book) {
    const int bits = zaace_spec_data<BitMode::count>(nullptr, book, magnitudes);
    if (bits < best.bits) best = {book, bits};
  }
  return best;
}

int count_side_bits(const CodedChannel& coded) {
  return zaace_section_data<BitMode::count>(nullptr, coded) + zaace_scf_data<BitMode::count>(nullptr, coded);
}

// Leaves magnitudes in the lines. Returns what they would cost if none were negative.
int try_gain(int gain, const Powers& powers, CodedChannel& coded) {
  coded.global_gain = gain;
  coded.scale_factors.fill(gain);
  zaace_fq_qxr_pow(gain, powers, coded.lines);
  int bits = 0;
  for (int band = 0; band < coded.max_sfb; ++band) {
    const BookChoice choice = cheapest_book(coded.band_lines(band));
    coded.codebooks[band] = choice.book;
    bits += choice.bits;
  }
  // The side bits come last because the sections depend on the books chosen for all bands.
  return bits + count_side_bits(coded);
}

// Returns the true cost, which differs where a book has signs in its codewords.
int apply_signs(const Lines& spectrum, CodedChannel& coded) {
  // A second call would flip the negative lines back, so try_gain has to restore the magnitudes
  // between two calls.
  for (int i = 0; i < frame_length; ++i) coded.lines[i] = spectrum[i] < 0 ? -coded.lines[i] : coded.lines[i];
  int bits = count_side_bits(coded);
  for (int band = 0; band < coded.max_sfb; ++band) {
    bits += zaace_spec_data<BitMode::count>(nullptr, coded.codebooks[band], coded.band_lines(band));
  }
  return bits;
}

// Returns the bits used, as try_gain counts them.
int zaace_fq_rate_loop(RateControl& control, int budget, const Lines& spectrum, CodedChannel& coded) {
  Powers powers;
  // The powers do not depend on the gain, so they are computed once for the whole search. The
  // clamp keeps each magnitude within the range that zaace_qpow34 accepts.
  std::ranges::transform(spectrum, powers.begin(), [](int32_t line) {
    return zaace_qpow34(std::min<uint32_t>(std::abs(line), max_magnitude));
  });
  GainSearch search({.budget = budget,
                     .floor = gain_floor(std::ranges::max(powers)),
                     .patience = patience_for(control.channel_kilobits),
                     .credit = control.reservoir.fill()},
                    control.last_gain);
  int bits = try_gain(search.gain(), powers, coded);
  while (search.advance(bits)) bits = try_gain(search.gain(), powers, coded);

  // The search may overshoot its budget, but no decoder's buffer.
  while (apply_signs(spectrum, coded) > max_counted_bits)
    bits = try_gain(coded.global_gain + 1, powers, coded);
  // Stored after any forced increases, so the next search starts from the gain that was really
  // used.
  control.last_gain = coded.global_gain;

  // Drops the empty bands at the top of a long block. The returned count was taken before this and
  // still includes their sections.
  if (!coded.is_short()) {
    while (coded.max_sfb > 0 && coded.codebooks[coded.max_sfb - 1] == codebook::zero) --coded.max_sfb;
  }
  return bits;
}

}  // namespace

void zaace_fq(RateControl& control, int channel, const Lines& spectrum, CodedChannel& coded) {
  if (channel == 0) control.reservoir.start_frame(coded.is_short());
  const int budget = control.reservoir.fq_onpe(channel);
  coded.global_gain = 0;
  coded.codebooks.fill(codebook::zero);
  const bool is_silent = std::ranges::all_of(spectrum, [](int32_t line) { return line == 0; });
  if (is_silent) coded.lines.fill(0);
  // A silent channel uses no bits, so its whole share goes back to the reservoir, and last_gain
  // stays as it was.
  control.reservoir.settle(is_silent ? 0 : zaace_fq_rate_loop(control, budget, spectrum, coded));
}

}  // namespace vemo::aac::encoder
