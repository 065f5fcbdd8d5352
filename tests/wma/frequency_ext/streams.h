// Written streams with frequency extension. All frames of one are alike, and have one subframe.
#pragma once

#include "wma/pro/writer.h"

namespace vemo::test {

// The core has levels up to fex_core_end, with a hole in them. They are in steps of 80 dB.
inline constexpr int fex_core_end = 400;
inline constexpr int fex_hole_start = 200;
inline constexpr int fex_hole_end = 300;
Levels fex_core_levels();

struct FexStream {
  uint32_t channels;
  uint32_t adv_opts;
  BitBuilder plus;

  WmaStream written(int frames = 6) const;
};

// What each holds is told where it is written.
FexStream v1_bands_stream();
FexStream v1_halves_stream();
FexStream v2_shared_stream();
FexStream v2_core_range_stream();
FexStream v3_holes_stream();
FexStream v2_ring_stream();
FexStream v3_ring_stream();
FexStream v3_ring_levels_stream();

inline std::vector<FexStream> all_fex_streams() {
  return {v1_bands_stream(), v1_halves_stream(), v2_shared_stream(),     v3_holes_stream(),
          v2_ring_stream(),  v3_ring_stream(),   v2_core_range_stream(), v3_ring_levels_stream()};
}

// The digits of a text; anything else is passed over.
BitBuilder bits_of(std::string_view digits);

}  // namespace vemo::test
