/*
 * Reads the parameters of base-plus and supplies the curves that turn levels into magnitudes. The
 * tile header gives the mode and a full set of parameters, and a frame's first tile may replace
 * that set through the same read_params. The order of the reads is the order of the bits, so it
 * must not change.
 */
#include "wma/base_plus/header.h"

#include <array>

namespace vemo::wma::base_plus {
namespace {

// clang-format off
constexpr int32_t magnitudes_0[] = {
    0, 68157, 144389, 225090, 308852, 394972, 483027, 572726, 663853, 756259, 849805, 944400, 1039945,
    1136381, 1233650, 1331685, 1430448, 1529899};
constexpr int32_t magnitudes_1[] = {
    0, 65536, 155871, 258749, 370731, 489993, 615416, 746193, 881741, 1021608, 1165414, 1312870, 1463714,
    1617743, 1774761, 1934610, 2097152, 2262250};
constexpr int32_t magnitudes_2[] = {
    0, 76618, 191149, 332300, 494581, 674818, 870888, 1081239, 1304691, 1540280, 1787232, 2044881};
constexpr int32_t magnitudes_3[] = {
    0, 83899, 236493, 445900, 705115, 1009707, 1356497, 1743048, 2167413, 2627968, 3123334, 3652341};
// clang-format on

int zwmadp_dec_sf_band_tbl_idx(BitInput& bits) { return read_one_of_four(bits); }

void read_params(ExclusiveParams& params, BitInput& bits) {
  params.sf_table_idx = zwmadp_dec_sf_band_tbl_idx(bits);
  params.bp_scale_first = bits.flag();
  params.bp_linear = bits.flag();
  if (!params.bp_linear) params.nlq = zwmadp_base_plus_set_non_linear_quant(bits.number(2));
}

void read_params(OverlayParams& params, BitInput& bits) {
  params.ov_width_sel = bits.flag();
  params.ov_full_width = bits.flag();
  params.ov_idx_mode = bits.flag();
  // From 1 to 4, so that it can serve as a divisor when the values are read.
  params.ov_idx_div = bits.number(2) + 1;
  params.ov_no_values = bits.flag();
}

}  // namespace

// Beyond the table each level adds the last difference once more. In magnitudes_2 the last entry
// is that of level 11, so level 13 gives 2044881 + 2 * 257649 = 2560179. The product is taken in
// 64 bits because a level can be large.
int64_t NonLinearQuantiser::magnitude(uint32_t level) const {
  const size_t last = table.size() - 1;
  return level <= last ? table[level]
                       : table[last] + static_cast<int64_t>(level - last) * (table[last] - table[last - 1]);
}

NonLinearQuantiser zwmadp_base_plus_set_non_linear_quant(int choice) {
  // The tables are static, so the spans handed out stay valid and can be copied freely.
  static constexpr std::span<const int32_t> tables[] = {magnitudes_0, magnitudes_1, magnitudes_2,
                                                        magnitudes_3};
  return {tables[choice]};
}

Status read_header(Header& header, BitInput& bits) {
  header.bp_overlay = bits.flag();
  if (header.bp_overlay) {
    read_params(header.overlay, bits);
    header.bp_params_new = bits.flag();
  } else {
    read_params(header.exclusive, bits);
    header.bp_params_new = bits.flag();
    header.exclusive.bp_sf_mask_tables = bits.flag();
    // The codeword 110 reads as 2 and means 20 ms, while 111 reads as 3 and means 40 ms.
    header.overlap_limit = std::array{0, 1, 2, 4}[read_one_of_four(bits)];
  }
  return bits.commit();
}

// Runs once in a frame, since it clears the pending flag. An exclusive tile reads sf_step even
// when the other parameters are not repeated. Nothing is committed here; that is left to the reads
// that follow.
void read_pending_header(Header& header, BitInput& bits) {
  header.bp_hdr_pending = false;
  if (header.bp_overlay) {
    if (header.bp_params_new) read_params(header.overlay, bits);
    return;
  }
  if (header.bp_params_new) {
    read_params(header.exclusive, bits);
    header.exclusive.bp_sf_mask_tables = bits.flag();
  }
  header.exclusive.sf_step = bits.number(2) + 1;
}

}  // namespace vemo::wma::base_plus
