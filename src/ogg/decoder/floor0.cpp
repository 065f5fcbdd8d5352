/*
 * Turns the angles and amplitude of a line-spectral-pair floor into gains, in integer arithmetic,
 * and multiplies a channel's lines by them. Reading the header does the work that depends only on
 * the block size: it groups the lines into bands with one Bark place and stores the cosine of
 * each. Parsing a packet leaves the angles in the data with the amplitude right behind them, and
 * the floor may be applied only after a parse that returned true. Applying it takes each band
 * through a product of cosine distances, an inverse square root and a decibel table. The products
 * vary too widely for one fixed-point format, so they carry an exponent.
 */
#include <algorithm>

#include "common/fixed_point.h"
#include "common/table_math.h"
#include "ogg/decoder/floor.h"
#include "ogg/decoder/formats.h"
#include "ogg/decoder/tables.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

using table_math::make_table;

constexpr int angle_fraction_bits = 24;
constexpr int half_turn = 1 << 16;  // pi, as the argument of cosine()
constexpr int one_q14 = 1 << 14;

// cos(k pi / 128), Q14. The negative entries are one too high, which keeps a difference of two below 2^15.
constexpr auto zvorbisd_tbl_cos_i =
    make_table<129>([](int k) { return table_math::to_fixed(table_math::cos_pi(k / 128.0), 14) + (k > 64); });

// 1 / sqrt(0.5 + k / 128), Q16, and how it falls from each entry to the next.
constexpr auto zvorbisd_tbl_invsq_i =
    make_table<65>([](int k) { return table_math::to_fixed(1 / table_math::sqrt(0.5 + k / 128.0), 16); });
constexpr auto zvorbisd_tbl_invsq_idel =
    make_table<64>([](int k) { return zvorbisd_tbl_invsq_i[k] - zvorbisd_tbl_invsq_i[k + 1]; });

// Where each half Bark starts, in Hz.
// clang-format off
constexpr std::array<int16_t, 54> zvorbisd_tbl_bark = {
       0,   51,  102,  154,  206,  258,  311,  365,  420,   477,   535,   594,   656,   719,   785,   854,   926,  1002,
    1082, 1166, 1256, 1352, 1454, 1564, 1683, 1812, 1953,  2107,  2276,  2463,  2670,  2900,  3155,  3440,  3756,  4106,
    4493, 4919, 5387, 5901, 6466, 7094, 7798, 8599, 9528, 10623, 11935, 13524, 15453, 17775, 20517, 23667, 27183, 31004};
// clang-format on

// The right shift that brings a product back to 16 bits, by its bits from `lowest_bit` up.
template <size_t Size>
constexpr auto make_shift_table(int lowest_bit) {
  // For a lowest bit of 25 and a top part of 1, the product has 26 bits and is shifted by 10. An
  // entry of 0 sends the caller on to the table for lower bits.
  return make_table<Size>(
      [=](int top) { return static_cast<uint8_t>(top ? bit_length(top) + lowest_bit - 16 : 0); });
}

// Together the three cover bits 30 to 16, so a product must stay below 2^31.
constexpr auto zvorbisd_tbl_mloop_1 = make_shift_table<64>(25);
constexpr auto zvorbisd_tbl_mloop_2 = make_shift_table<64>(19);
constexpr auto zvorbisd_tbl_mloop_3 = make_shift_table<8>(16);

// For angles below half_turn. Q14.
int32_t cosine(int angle) {
  // Splits half a turn into 128 steps of 512. An angle of half_turn or more would read past the
  // end of the table.
  const int step = angle >> 9;
  const int32_t fall = zvorbisd_tbl_cos_i[step] - zvorbisd_tbl_cos_i[step + 1];
  return zvorbisd_tbl_cos_i[step] - (fall * (angle & 511) >> 9);
}

// In half Barks, Q15, of a frequency in Hz, Q15.
int64_t bark(int32_t frequency) {
  const auto* above = std::ranges::upper_bound(zvorbisd_tbl_bark, frequency >> 15);
  // The table starts at 0, so at least one entry is passed. 100 Hz has passed two, 0 and 51, and
  // gives 1 + 49/51 half Barks. From the last entry up the result stays at 54.
  const auto passed = static_cast<int32_t>(above - zvorbisd_tbl_bark.begin());
  if (above == zvorbisd_tbl_bark.end()) return passed << 15;
  return ((passed - 1) << 15) + (frequency - (above[-1] << 15)) / (above[0] - above[-1]);
}

bool map_to_bark_scale(int rate, int map_size, int line_count,
                       Vector<zvorbisd_floor0::Band, AlignedHeap>& bands) {
  // Half the rate in Q15. A 16-bit rate keeps it below 2^30.
  const int32_t nyquist = rate << 14;
  const int64_t highest = bark(nyquist);
  int64_t last_place = -1;
  for (int line = 0; line < line_count; ++line) {
    // The division comes before the multiplication to stay within 32 bits. The cap keeps the angle
    // below half_turn, as cosine() requires.
    const int64_t place =
        std::min<int64_t>(bark(nyquist / line_count * line) * map_size / highest, map_size - 1);
    // The first line always differs from -1 and opens a band, so there is a last band to extend
    // below.
    if (place != std::exchange(last_place, place)) {
      const auto angle = static_cast<int>(place * half_turn / map_size);
      if (!bands.push_back({0, static_cast<int16_t>(cosine(angle))})) return false;
    }
    bands.back().end = line + 1;
  }
  return true;
}

// mantissa * 2^exponent
struct Scaled {
  uint64_t mantissa;
  int exponent;
};

// The square roots of the standard's two products, with one exponent.
struct Products {
  // Starting from the root of 1/2 puts the factor 1/2 of both products into their squares.
  static constexpr uint32_t root_of_half = 46341;  // Q16

  uint32_t p = root_of_half;
  uint32_t q = root_of_half;
  int exponent = -16;

  // By factors below 2^15.
  void multiply(uint32_t p_factor, uint32_t q_factor, int fraction_bits) {
    // A root of at most 16 bits times a factor below 2^15 fits in 31 bits, which the shift tables
    // rely on.
    p *= p_factor;
    q *= q_factor;
    // The shift is chosen from both roots together, so that the larger comes back to 16 bits and
    // one exponent serves both: 0x6000000 has 3 above bit 25, is shifted by 11 and becomes 0xC000.
    int shift = zvorbisd_tbl_mloop_1[(p | q) >> 25];
    if (shift == 0) shift = zvorbisd_tbl_mloop_2[(p | q) >> 19];
    if (shift == 0) shift = zvorbisd_tbl_mloop_3[(p | q) >> 16];
    p >>= shift;
    q >>= shift;
    exponent += shift - fraction_bits;
  }

  uint64_t weighted_squares(uint32_t p_weight, uint32_t q_weight) const {
    return uint64_t{p * p} * p_weight + uint64_t{q * q} * q_weight;
  }
};

// The standard's p + q at the frequency whose cosine is `at`.
Scaled response(std::span<const int32_t> cosines, int32_t at) {
  const auto distance = [&](size_t j) { return static_cast<uint32_t>(std::abs(cosines[j] - at)); };
  Products products;
  // Cosines at odd places go into p and those at even places into q. An odd order leaves its last
  // cosine over for the step below.
  for (size_t j = 1; j < cosines.size(); j += 2) {
    products.multiply(distance(j), distance(j - 1), 13);  // twice the distances
  }
  if (cosines.size() % 2 == 0) {
    return {products.weighted_squares(one_q14 - at, one_q14 + at), 2 * products.exponent - 14};
  }
  // Only q has a factor left, so p is multiplied by one to keep the common exponent. This distance
  // is not doubled, and the -13 below, in place of -14, cancels the initial 1/2.
  products.multiply(one_q14, distance(cosines.size() - 1), 14);
  return {products.weighted_squares(one_q14 - (at * at >> 14), one_q14), 2 * products.exponent - 13};
}

// Scales the mantissa to 16 bits, read as 0.5 to 1, interpolates its inverse root and halves the
// exponent. An odd exponent leaves a factor of 1/sqrt(2), about 5792 / 8192. For 32768 * 2^-15,
// which is 1, the exponent is 1 and the result about 65536 * 2^-16. The mantissa must not be 0.
Scaled inverse_square_root(Scaled value) {
  constexpr std::array<int32_t, 2> odd_exponent_correction = {8192, 5792};  // Q13
  const int excess = static_cast<int>(std::bit_width(value.mantissa)) - 16;
  const auto above_half = static_cast<int32_t>(shift_signed(value.mantissa, -excess)) - (1 << 15);  // Q16
  const int exponent = value.exponent + excess + 16;
  const int step = above_half >> 9;
  const int32_t root = zvorbisd_tbl_invsq_i[step] - (zvorbisd_tbl_invsq_idel[step] * (above_half & 511) >> 9);
  return {static_cast<uint64_t>(root * odd_exponent_correction[exponent & 1] >> 13), -16 - (exponent >> 1)};
}

// Q31. The amplitude is Q4, and levels are Q12 dB.
int32_t gain_of(Scaled response, int32_t amplitude, int offset) {
  constexpr int64_t silence = -140 * 4096;
  constexpr int loud_enough = 24;  // any larger shift gives a level above 0 dB, too
  // A zero response would mean an infinite gain, so it gets the largest one.
  if (response.mantissa == 0) return INT32_MAX;
  const Scaled root = inverse_square_root(response);
  const int64_t product = static_cast<int64_t>(root.mantissa) * amplitude;
  // Amplitude over the root of the response, less the offset. Adding 8 to the exponent takes the
  // Q4 amplitude to Q12.
  const int64_t level = shift_signed(product, std::min(root.exponent + 8, loud_enough)) - (offset << 12);
  if (level > 0) return INT32_MAX;
  // Spreads 140 dB over the table: silence gives index 0, and level 0 gives 573440 * 467 >> 20 =
  // 255.
  return level < silence ? 0 : zvorbisd_tbl_flr_fromdb[(level - silence) * 467 >> 20];
}

uint64_t read_amplitude(zvorbis_bsr& bits, int count) {
  // The reader gives at most 32 bits at a time, so a longer amplitude comes in two parts, the low
  // one first.
  const uint64_t low = zvorbis_bsr_read_le32(bits, std::min(count, 32));
  return low | uint64_t{zvorbis_bsr_read_le32(bits, std::max(count - 32, 0))} << 32;
}

bool read_angles(const zvorbisd_book& book, zvorbis_bsr& bits, std::span<int32_t> angles) {
  // Without a codeword to decode, the angles are all 0 and no bits are taken.
  if (book.used_entries == 0) {
    std::ranges::fill(angles, 0);
    return true;
  }
  for (int32_t last = 0; !angles.empty();) {
    // The last vector may be cut short: 10 angles from a book of 4 dimensions come as 4, 4 and 2.
    const std::span<int32_t> vector = angles.first(std::min<size_t>(book.dimensions, angles.size()));
    if (zvorbisd_book_decode_vec(angle_fraction_bits, book, bits, vector) < 0) return false;
    for (int32_t& angle : vector) angle = wrap_add(angle, last);
    // Taken after the addition, so each vector starts from the last finished angle of the one
    // before.
    last = vector.back();
    angles = angles.subspan(vector.size());
  }
  return true;
}

}  // namespace

int read_floor0(zvorbis_bsr& bits, Codebooks books, std::array<int, 2> block_sizes, zvorbisd_floor0& floor) {
  floor.order = read_field(bits, 8);
  const int rate = read_field(bits, 16);
  const int map_size = read_field(bits, 16);
  floor.amplitude_bits = read_field(bits, 6);
  floor.amplitude_offset = read_field(bits, 8);
  floor.book_count = read_field(bits, 4) + 1;
  // The rate and the map size end up in divisors below. An order of at most 255 leaves room for
  // the amplitude behind the angles.
  if (floor.order == 0 || rate == 0 || map_size == 0) return ZVORBISD_BAD_HEADER;
  for (uint8_t& book : std::span(floor.books).first(floor.book_count)) {
    book = read_field(bits, 8);
    if (book >= books.size()) return ZVORBISD_BAD_HEADER;
  }
  for (const int flag : {0, 1}) {
    if (!map_to_bark_scale(rate, map_size, block_sizes[flag] / 2, floor.bands[flag])) {
      return ZVORBISD_NO_MEMORY;
    }
  }
  return ZVORBISD_OK;
}

bool zvorbisd_flr_0_parse(const zvorbisd_floor0& floor, Codebooks books, zvorbis_bsr& bits, FloorData& data) {
  const uint64_t amplitude = read_amplitude(bits, floor.amplitude_bits);
  if (amplitude == 0) return false;
  const uint64_t full_scale = (uint64_t{1} << floor.amplitude_bits) - 1;
  // With 6 amplitude bits and an offset of 100 dB, the largest amplitude, 63, gives 1600, which is
  // 100 dB in Q4.
  data[floor.order] = static_cast<int32_t>(amplitude * floor.amplitude_offset * 16 / full_scale);

  // Four books take 3 bits, so the number read can be past the last book and has to be checked.
  const int book = read_field(bits, bit_length(floor.book_count));
  if (bits.overrun() || book >= floor.book_count) return false;
  return read_angles(books[floor.books[book]], bits, std::span(data).first(floor.order));
}

void apply_floor0(const zvorbisd_floor0& floor, const FloorData& data, bool is_long,
                  std::span<int32_t> lines) {
  constexpr int32_t inverse_pi = 0x517CC2;  // Q24
  FloorData cosines;
  for (int j = 0; j < floor.order; ++j) {
    // Q24 times Q24 without the low 32 bits is Q16, in which pi becomes half_turn.
    const int32_t angle = mul_high(data[j], inverse_pi);
    // An angle outside the half turn silences the channel, and it could not be looked up by
    // cosine().
    if (angle < 0 || angle >= half_turn) {
      std::ranges::fill(lines, 0);
      return;
    }
    cosines[j] = cosine(angle);
  }

  size_t line = 0;
  // The line number runs on from band to band, so `lines` must reach the end of the last one, half
  // the block size.
  for (const zvorbisd_floor0::Band& band : floor.bands[is_long]) {
    const Scaled sum = response(std::span(cosines).first(floor.order), band.cosine);
    const int32_t gain = gain_of(sum, data[floor.order], floor.amplitude_offset);
    for (; line < band.end; ++line) lines[line] = mul_shift<gain_shift>(lines[line], gain);
  }
}

}  // namespace vemo::vorbis
