/*
 * Reads the quantisation index, whose first field may be continued by others, and the offsets of
 * the channels from it.
 */
#include "wma/pro/quant_index.h"

namespace vemo::wma::pro {

void QuantIndex::read_start(const StreamParams& stream, BitInput& bits) {
  const int change = bits.signed_number(6);
  db = usual_db(stream) + change;
  direction = change == 31 ? 1 : change == -32 ? -1 : 0;
}

Status QuantIndex::zwmadp_vld_dec_qstepv3(BitInput& bits) {
  constexpr int continued = 31;
  constexpr int largest_db = 1 << 20;  // far beyond the largest step
  while (direction != 0) {
    const int part = bits.number(5);
    WMA_TRY(bits.commit());
    // Changed only after the commit, so a field that is cut short adds nothing. At 16 bits, a
    // first field of 31 gives 121, and parts of 31 and 4 bring it to 156.
    db = std::min(db + direction * part, largest_db);
    if (part != continued) {
      direction = 0;
    } else if (db < 1) {
      return report_corruption();
    }
  }
  return Status::ok;
}

std::array<int, max_channels> read_quant_offsets(const Subframe& subframe, BitInput& bits) {
  std::array<int, max_channels> offsets{};
  if (subframe.coded_ch_count == 1) return offsets;
  const int width = bits.number(3);
  for (const int c : subframe.channels()) offsets[c] = bits.flag() ? bits.number(width) + 1 : 0;
  return offsets;
}

}  // namespace vemo::wma::pro
