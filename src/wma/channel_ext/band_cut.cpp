/*
 * Builds a tile's band cut from a table row of widths that add up to 256, by first adjusting the
 * number of bands and then scaling the widths to the tile. The order matters: splits work on the
 * table's widths and not on those of a small tile, where some are zero. Changing the count keeps
 * the total, and changing the total keeps the count. The start of the chosen band is summed last,
 * because it counts bins of the scaled cut.
 */
#include "wma/channel_ext/band_cut.h"

#include <algorithm>
#include <numeric>

#include "wma/channel_ext/global_params.h"

namespace vemo::wma::channel_ext {
namespace {

// clang-format off
// Each adds up to 256.
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m1_1[] = {256};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m4_1[] = {4, 12, 48, 192};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m8_1[] = {2, 2, 4, 8, 16, 32, 64, 128};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m10_1[] = {2, 2, 4, 4, 4, 8, 8, 32, 64, 128};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m12_1[] = {2, 2, 4, 4, 4, 4, 4, 8, 16, 32, 48, 128};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m16_1[] = {2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 8, 12, 16, 20, 48, 116};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m16_2[] = {2, 2, 2, 4, 4, 4, 8, 8, 10, 16, 16, 16, 32, 32, 34, 66};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m20_1[] = {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 8, 12, 16, 20, 48, 116};
constexpr int16_t zwmadp_tbl_g_i_chex_band_sizes_m20_2[] = {2, 2, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 32, 32, 32, 40};

using Row = std::span<const int16_t>;
using RowPair = std::array<Row, 2>;

// A pair with one row leaves its second span empty. read_band_config can set two_configs only from
// 16 bands up, where both rows exist.
constexpr RowPair rows_1 = {zwmadp_tbl_g_i_chex_band_sizes_m1_1};
constexpr RowPair rows_4 = {zwmadp_tbl_g_i_chex_band_sizes_m4_1};
constexpr RowPair rows_8 = {zwmadp_tbl_g_i_chex_band_sizes_m8_1};
constexpr RowPair rows_10 = {zwmadp_tbl_g_i_chex_band_sizes_m10_1};
constexpr RowPair rows_12 = {zwmadp_tbl_g_i_chex_band_sizes_m12_1};
constexpr RowPair rows_16 = {zwmadp_tbl_g_i_chex_band_sizes_m16_1, zwmadp_tbl_g_i_chex_band_sizes_m16_2};
constexpr RowPair rows_20 = {zwmadp_tbl_g_i_chex_band_sizes_m20_1, zwmadp_tbl_g_i_chex_band_sizes_m20_2};

// Where each configuration starts from, in plus modes 2 and 3.
constexpr RowPair zwmadp_tbl_g_i_chex_band_sizes_mv2[] = {rows_4, rows_8, rows_10, rows_16, rows_20, rows_20, rows_20, rows_20};
constexpr RowPair zwmadp_tbl_g_i_chex_band_sizes_mv3[] = {rows_1, rows_4, rows_8, rows_10, rows_12, rows_16, rows_20, rows_20};
// clang-format on

void insert(BandCut& cut, int position, int size) {
  // The range grows by one before the shift, so the last band moves into the fresh slot and none
  // is lost. The count must be below max_bands on entry.
  std::shift_right(cut.sizes.begin() + position, cut.sizes.begin() + ++cut.count, 1);
  cut.sizes[position] = size;
}

void split_last(BandCut& cut) {
  const int size = cut.sizes[--cut.count];
  const int larger = (size + 1) / 2;
  // Both halves go where rising order wants them, the smaller ahead: {4, 12, 48, 192} becomes {4,
  // 12, 48, 96, 96}, and a width of 5 becomes 2 and 3.
  int position = cut.count;
  while (position > 0 && cut.sizes[position - 1] >= larger) --position;
  insert(cut, position, larger);
  insert(cut, position, size - larger);
}

// The new band goes one place ahead of where rising order would have it.
void join_first_two(BandCut& cut) {
  const int size = cut.sizes[0] + cut.sizes[1];
  const int last = cut.count - 1;
  // This index counts in the old places; the 3 taken off below is the two bands removed and the
  // one place ahead. {1, 1, 1, 4} becomes {2, 1, 4}.
  int larger = 3;
  while (size >= cut.sizes[2] && larger < last && cut.sizes[larger] <= size) ++larger;
  std::shift_left(cut.sizes.begin(), cut.sizes.begin() + cut.count, 2);
  cut.count -= 2;
  insert(cut, larger - 3, size);
}

}  // namespace

int BandCut::band_of(int bin) const {
  int band = 0;
  // An empty band ends where it starts, so the walk goes on past it. With {4, 12, 48, 192}, bin 3
  // is in band 0 and bin 4 in band 1.
  for (int end = sizes[0]; end <= bin && band + 1 < count;) end += sizes[++band];
  return band;
}

void change_band_count(BandCut& cut, int count) {
  while (cut.count < count) split_last(cut);
  while (cut.count > count) join_first_two(cut);
}

void change_total(BandCut& cut, int total) {
  const int old_total = std::accumulate(cut.sizes.begin(), cut.sizes.begin() + cut.count, 0);
  // What rounding down leaves over is carried to the next band. From 256 to 32, the widths 2, 2, 4
  // become 0, 0, 1, since the third has its own 4 and a carried 4 to spend.
  int unspent = 0;  // in the old measure
  for (int& size : cut.bands()) {
    unspent += size;
    size = unspent * total / old_total;
    unspent -= size * old_total / total;
  }
}

BandCut zwmadp_chex_init_tile_config(pro::PlusMode plus_mode, const BandConfig& config, int tile_size) {
  const auto& rows = plus_mode == pro::PlusMode::tiled_v2 ? zwmadp_tbl_g_i_chex_band_sizes_mv2
                                                          : zwmadp_tbl_g_i_chex_band_sizes_mv3;
  const Row row = rows[config.index][config.two_configs];
  BandCut cut = {static_cast<int>(row.size())};
  std::ranges::copy(row, cut.sizes.begin());
  // No row has more bands than its configuration wants, so here this can only split: configuration
  // 7 of mode 2 goes from 20 bands to 64.
  change_band_count(cut, band_count_of(plus_mode, config.index));
  change_total(cut, tile_size);
  cut.choice_start = std::accumulate(cut.sizes.begin(), cut.sizes.begin() + config.choice, 0);
  return cut;
}

}  // namespace vemo::wma::channel_ext
