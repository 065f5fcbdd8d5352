/*
 * Reads how a frame is divided into envelopes and where its second noise floor and its transient
 * lie. An even grid follows from its envelope count alone. The other classes set borders from the
 * start, from the end or from both, then read a pointer that place_transient interprets, and last
 * the resolutions. Borders are in QMF slots. When zaacd_sbr_grid returns false, the grid has
 * already been overwritten and must not be used.
 */
#include "aac/sbr/grid.h"

#include <functional>

#include "aac/sbr/qmf_matrix.h"

namespace vemo::aac::sbr {
namespace {

// Whether the start and the end of the frame are fixed or variable.
enum class FrameClass : uint8_t { fix_fix, fix_var, var_fix, var_var };

// The stream counts time in pairs of QMF slots.
int read_offset(BitCursor& bits) { return 2 * static_cast<int>(bits.read(2)); }
// Gives 4, 8, 12 or 16 slots.
int read_length(BitCursor& bits) { return 2 * (read_offset(bits) + 2); }
Resolution read_resolution(BitCursor& bits) { return static_cast<Resolution>(bits.read(1)); }

void read_even_grid(BitCursor& bits, Grid& grid) {
  const int count = std::min(1 << bits.read(2), 4);
  grid.envelope_count = count;
  grid.resolutions.fill(read_resolution(bits));
  for (int i = 0; i <= count; ++i) grid.borders[i] = i * frame_slots / count;
  // A single even envelope has 1.5 dB steps whatever the header says.
  if (count == 1) grid.has_3db_steps = false;
  grid.second_floor = count / 2;
  grid.transient = -1;
}

void read_borders(BitCursor& bits, FrameClass frame_class, Grid& grid) {
  const bool start_varies = frame_class != FrameClass::fix_var;
  const bool end_varies = frame_class != FrameClass::var_fix;
  auto& borders = grid.borders;
  borders[0] = start_varies ? read_offset(bits) : 0;
  const int end = frame_slots + (end_varies ? read_offset(bits) : 0);
  const int leading = start_varies ? static_cast<int>(bits.read(2)) : 0;
  const int trailing = end_varies ? static_cast<int>(bits.read(2)) : 0;
  const int count = grid.envelope_count = std::min(leading + trailing + 1, max_envelopes);
  borders[count] = end;
  for (int i = 1; i <= leading; ++i) borders[i] = borders[i - 1] + read_length(bits);
  for (int i = count - 1; i >= count - trailing; --i) {
    const int length = read_length(bits);
    // Matters only when the count was capped: the leading borders then win, but each length is
    // still read to keep the bit position right.
    if (i > leading) borders[i] = borders[i + 1] - length;
  }
}

void place_transient(FrameClass frame_class, int pointer, Grid& grid) {
  const int last = grid.envelope_count - 1;
  if (frame_class == FrameClass::var_fix) {
    grid.transient = pointer > 1 ? pointer - 1 : -1;
    grid.second_floor = pointer == 0 ? 1 : last;
  } else {
    // Counts back from the end. With 3 envelopes, pointer 2 means envelope 2, and pointer 1 means
    // 3, the closing border, so the transient opens the next frame.
    grid.transient = pointer > 0 ? last + 2 - pointer : -1;
    grid.second_floor = last;
  }
  if (pointer > 1) grid.second_floor = grid.transient;
}

}  // namespace

bool zaacd_sbr_grid(BitCursor& bits, const Header& header, Grid& grid) {
  grid.has_3db_steps = header.has_3db_steps;
  const auto frame_class = static_cast<FrameClass>(bits.read(2));
  if (frame_class == FrameClass::fix_fix) {
    read_even_grid(bits, grid);
    return true;
  }
  read_borders(bits, frame_class, grid);
  const int count = grid.envelope_count;
  const int pointer = static_cast<int>(bits.read(ceil_log2(count + 1)));
  place_transient(frame_class, pointer, grid);
  for (int i = 0; i < count; ++i) {
    // After a fixed start and a variable end, the resolutions come last envelope first.
    grid.resolutions[frame_class == FrameClass::fix_var ? count - 1 - i : i] = read_resolution(bits);
  }
  const auto borders = std::span(grid.borders).first(count + 1);
  // Equal borders fail too, so an accepted envelope has at least one slot.
  return pointer <= count + 1 && std::ranges::adjacent_find(borders, std::greater_equal()) == borders.end();
}

}  // namespace vemo::aac::sbr
