/*
 * Decodes the small variable-length fields that the parameter syntaxes share: frequencies, the
 * size step, and the number and sizes of the bands. zwmadp_freqex_dec_num_bands reads only the two
 * counts, while zwmadp_freqex_dec_band_layout reads flags, a count and perhaps a size for each
 * band. Both leave their result in a BandShape, whose template_size also serves as the prediction
 * while explicit sizes are read.
 */
#include "wma/frequency_ext/field_codes.h"

#include <optional>

namespace vemo::wma::frequency_ext {
namespace {

// An entry's place in its list is its code, so the lists cannot be reordered.
struct BandCounts {
  uint8_t all;
  uint8_t coded;
};

// The common pairs have a short code; its last three values lead to the others.
// clang-format off
constexpr BandCounts common_of_8[] = {
    {4,2}, {4,4}, {5,3}, {5,5}, {6,2}, {6,3}, {6,6}, {7,3}, {7,5}, {7,7}, {8,4}, {8,6}, {8,8}};
constexpr BandCounts first_of_8[] = {{2,2}, {3,2}, {3,3}, {4,3}, {5,2}, {5,4}, {6,4}, {6,5}};
constexpr BandCounts second_of_8[] = {{1,1}, {2,1}, {3,1}, {4,1}, {5,1}, {6,1}, {7,1}, {8,1}};
constexpr BandCounts third_of_8[] = {{7,2}, {7,4}, {7,6}, {8,2}, {8,3}, {8,5}, {8,7}};

constexpr BandCounts common_of_16[] = {
    {4,2}, {4,4}, {5,3}, {5,5}, {6,3}, {6,6}, {7,4}, {7,7}, {8,4}, {8,6}, {8,8}, {9,5}, {9,7}, {9,9}, {10,5},
    {10,7}, {10,10}, {11,6}, {11,8}, {11,11}, {12,6}, {12,9}, {12,12}, {13,7}, {13,10}, {13,13}, {14,7},
    {14,10}, {14,14}};
constexpr BandCounts first_of_16[] = {
    {2,2}, {3,3}, {6,2}, {7,2}, {8,2}, {9,3}, {10,3}, {11,3}, {12,3}, {13,4}, {15,8}, {15,11}, {15,15},
    {16,8}, {16,12}, {16,16}};
constexpr BandCounts second_of_16[] = {
    {1,1}, {2,1}, {3,1}, {3,2}, {4,1}, {4,3}, {5,1}, {5,2}, {5,4}, {6,1}, {6,4}, {6,5}, {7,1}, {7,3}, {7,5},
    {7,6}, {8,1}, {8,3}, {8,5}, {8,7}, {9,1}, {9,2}, {9,4}, {9,6}, {9,8}, {10,1}, {11,1}, {12,1}, {13,1},
    {14,1}, {15,1}, {16,1}};
constexpr BandCounts third_of_16[] = {
    {10,2}, {10,4}, {10,6}, {10,8}, {10,9},
    {11,2}, {11,4}, {11,5}, {11,7}, {11,9}, {11,10},
    {12,2}, {12,4}, {12,5}, {12,7}, {12,8}, {12,10}, {12,11},
    {13,2}, {13,3}, {13,5}, {13,6}, {13,8}, {13,9}, {13,11}, {13,12},
    {14,2}, {14,3}, {14,4}, {14,5}, {14,6}, {14,8}, {14,9}, {14,11}, {14,12}, {14,13},
    {15,2}, {15,3}, {15,4}, {15,5}, {15,6}, {15,7}, {15,9}, {15,10}, {15,12}, {15,13}, {15,14},
    {16,2}, {16,3}, {16,4}, {16,5}, {16,6}, {16,7}, {16,9}, {16,10}, {16,11}, {16,13}, {16,14}, {16,15}};
// clang-format on

constexpr std::span<const BandCounts> count_lists[2][4] = {
    {common_of_8, first_of_8, second_of_8, third_of_8},
    {common_of_16, first_of_16, second_of_16, third_of_16}};

// Nothing for an escape longer than any spectrum could need.
std::optional<int> read_size_delta(int lowest, BitInput& bits) {
  constexpr int longest_escape = 13;
  if (!bits.flag()) return 0;
  const int code = bits.number(4);
  // A difference of 0 has its own one-bit code and is skipped here: with lowest at -8, code 7
  // gives -1 and code 8 gives 1.
  const int delta = code + lowest + (code + lowest >= 0);
  if (code < 15) return delta;
  int zeros = 0;
  while (!bits.flag()) {
    if (++zeros > longest_escape) return std::nullopt;
  }
  // The ranges follow on without gaps: no zeros add 0 or 1, one adds 2 or 3, two add 4 to 7.
  return delta + bits.number(std::max(zeros, 1)) + (zeros > 0 ? 1 << zeros : 0);
}

// Each size is sent as its difference from what is left of the template's band at that place.
Status zwmadp_freqex_dec_band_sizes(const BandShape& shape, bool& differs, BitInput& bits) {
  const int size_step = zwmadp_freqex_dec_size_step(bits);
  int template_band = 0;
  int left = 0;
  for (int32_t& size : shape.band_sizes.first(shape.num_bands)) {
    while (left < 1) left += size_step * shape.template_size(template_band++);
    // The bound of 1 - left keeps each size at 1 or more.
    const std::optional<int> delta = read_size_delta(std::max(1 - left, -8), bits);
    if (!delta) return bits.corrupt();
    differs |= *delta != 0;
    size = left + *delta;
    // Taking 3 out of 4 leaves 1 for the next band. Taking 2 out of 1 leaves -1, and the loop
    // above then adds template bands until there is at least 1 again.
    left -= size;
  }
  return Status::ok;
}

}  // namespace

int BandShape::template_size(int band) const {
  if (flat_sizes) return 1;
  // Searches down from the last class: band 3 is in the class that starts at 2, and gets 2, or 3
  // from the slope table.
  int size_class = zwmadp_tbl_g_i_fex_num_band_size - 1;
  while (band < zwmadp_tbl_g_rgi_fex_n_bands_at_size[size_class]) --size_class;
  return (slope_table ? zwmadp_tbl_g_rgi_fex_band_sizes_m_linear_slope
                      : zwmadp_tbl_g_rgi_fex_band_sizes_m)[size_class];
}

int read_continued(int width, BitInput& bits, int limit) {
  for (int sum = 0;;) {
    const int field = bits.number(width);
    sum += field;
    // With width 2, the fields 3, 3, 1 give 7. On reaching the limit it stops without a closing
    // field, so the size step takes at most 3 bits and is 1 to 4.
    if (field + 1 < 1 << width || sum >= limit) return sum;
  }
}

int zwmadp_freqex_dec_freq(BitInput& bits) {
  int khz = bits.number(3);
  if (khz == 7) khz += read_continued(2, bits);
  if (!bits.flag()) return 1000 * khz;
  const int quarters = bits.number(2) + 1;
  // One to three quarters are steps of 250 Hz; the fourth value leads to the odd eighths 125, 375,
  // 625 and 875.
  return 1000 * khz + (quarters < 4 ? 250 * quarters : 125 + 250 * bits.number(2));
}

int zwmadp_freqex_dec_size_step(BitInput& bits) { return 1 + read_continued(1, bits, 3); }

Status zwmadp_freqex_dec_num_bands(int width, BandShape& shape, BitInput& bits) {
  shape.flat_sizes = shape.explicit_sizes = false;
  if (width != 3 && width != 4) {
    shape.num_bands = shape.num_bands_coded = bits.number(width) + 1;
    return Status::ok;
  }
  const auto& lists = count_lists[width - 3];
  std::span<const BandCounts> list = lists[0];
  size_t index = bits.read(width + 1);
  if (index >= list.size()) {
    // With width 3 the index has 4 bits and the first list 13 pairs: 14 picks second_of_8, where a
    // further 2 means 3 bands, 1 of them coded.
    list = lists[1 + index - list.size()];
    index = bits.read(ceil_log2(list.size()));
    if (index >= list.size()) return bits.corrupt();
  }
  shape.num_bands = list[index].all;
  shape.num_bands_coded = list[index].coded;
  return Status::ok;
}

Status zwmadp_freqex_dec_band_layout(int width, BandShape& shape, BitInput& bits, bool must_differ) {
  shape.flat_sizes = bits.flag();
  const bool has_sizes = bits.flag();
  // One bit wider for flat or explicit sizes, so band_sizes needs room for up to 2^(width + 1) of
  // them.
  shape.num_bands = shape.num_bands_coded = bits.number(width + (shape.flat_sizes || has_sizes)) + 1;
  shape.explicit_sizes = false;  // until all have been read
  if (!has_sizes) return Status::ok;
  bool differs = false;
  WMA_TRY(zwmadp_freqex_dec_band_sizes(shape, differs, bits));
  shape.explicit_sizes = true;
  return must_differ && !differs ? bits.corrupt() : Status::ok;
}

}  // namespace vemo::wma::frequency_ext
