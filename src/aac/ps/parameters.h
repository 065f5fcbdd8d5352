// From the deltas of a frame to envelopes that cover it (ISO/IEC 14496-3, 8.5.2 and 8.6.4.6.1).
#pragma once

#include "aac/ps/syntax.h"

namespace vemo::aac::ps {

inline constexpr int max_default_iid = 7;
inline constexpr int max_fine_iid = 15;
inline constexpr int max_icc = 7;

struct Parameters {
  Indices iid;
  Indices icc;
  Indices ipd;  // in eighths of a turn
  Indices opd;
};

// They start where the one before ends, none is empty, and the last ends with the frame.
struct Envelopes {
  int count;
  std::array<int, max_coded_envelopes + 1> ends;
  std::array<Parameters, max_coded_envelopes + 1> parameters;
};

// The two bands of 20 whose mean a band of 34 takes.
inline constexpr uint8_t sources_of_34[max_bands][2] = {
    {0, 0},   {0, 1},   {1, 1},   {2, 2},   {2, 3},   {3, 3},   {4, 4},   {4, 4},   {5, 5},
    {5, 5},   {6, 6},   {7, 7},   {8, 8},   {8, 8},   {9, 9},   {9, 9},   {10, 10}, {11, 11},
    {12, 12}, {13, 13}, {14, 14}, {14, 14}, {15, 15}, {15, 15}, {16, 16}, {16, 16}, {17, 17},
    {17, 17}, {18, 18}, {18, 18}, {18, 18}, {18, 18}, {19, 19}, {19, 19}};

// In the header's 20 or 34 bands. `latest` carries the last envelope from frame to frame, and holds where a
// frame brings none.
Envelopes resolve_envelopes(const Header& header, const zaacd_ps_frame& frame, Parameters& latest);

}  // namespace vemo::aac::ps
