// The window of the synthesis filter bank, arranged for the rows of a DctHistory.
#pragma once

#include <array>
#include <cstdint>

#include "common/table_math.h"
#include "mpegaudio/synthesis.h"

namespace vemo::mpegaudio {

// D[0] to D[256] of ISO/IEC 11172-3, Table B.3, which are exact in Q16.
// clang-format off
inline constexpr int32_t window_first_half[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11, -13, -14,
    -16, -17, -19, -21, -24, -26, -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91,
    -97, -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208, 213,
    218, 222, 225, 227, 228, 228, 227, 224, 221, 215, 208, 200, 189, 177, 163, 146, 127, 106, 83, 57, 29, -2,
    -36, -72, -111, -153, -197, -244, -294, -347, -401, -459, -519, -581, -645, -711, -779, -848, -919, -991,
    -1064, -1137, -1210, -1283, -1356, -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535,
    1414, 1280, 1131, 970, 794, 605, 402, 185, -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330,
    -2663, -3004, -3351, -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959, -9966, -9935, -9863,
    -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134, 6574, 5959, 5288, 4561, 3776, 2935, 2037,
    1082, 70, -998, -2122, -3300, -4533, -5818, -7154, -8540, -9975, -11455, -12980, -14548, -16155, -17799,
    -19478, -21189, -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176,
    -43006, -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908, -74313,
    -74630, -74856, -74992, 75038,
};
// clang-format on

constexpr int32_t standard_window(int i) {
  if (i <= 256) return window_first_half[i];
  return i % 64 == 0 ? window_first_half[512 - i] : -window_first_half[512 - i];
}

// PCM samples j and 32 - j of a slot are made of the same DCT values: those of one row an even number of
// slots ago, and those of another an odd number ago. Samples 0 and 16 are their own partners.
struct WindowPair {
  std::array<int, 2> outputs;
  std::array<int, 2> rows;                                  // by the parity of the age
  std::array<std::array<int32_t, window_taps>, 2> factors;  // [output][age], Q30
};

inline constexpr auto zmp123d_tbl_sf_win = table_math::make_table<subbands / 2 + 1>([](int j) {
  WindowPair pair{{j, (subbands - j) % subbands}, {(16 + j) % subbands, 16 - j}, {}};
  for (int side = 0; side < 2; ++side) {
    const int output = pair.outputs[side];
    for (int age = 0; age < window_taps; ++age) {
      const int v_index = output + age % 2 * subbands;
      const int sign = v_index < 16 ? 1 : v_index == 16 ? 0 : -1;  // of V[v_index] against its DCT value
      pair.factors[side][age] = sign * standard_window(output + subbands * age) * (1 << 14);
    }
  }
  return pair;
});

// A sum of products has 57 fraction bits and, the window being what it is, always fits 64 bits. Its upper
// word is clipped to this many bits, which is full scale, and moved to the top.
inline constexpr int pcm_precision = 26;

}  // namespace vemo::mpegaudio
