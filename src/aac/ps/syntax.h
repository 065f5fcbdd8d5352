// ps_data() (ISO/IEC 14496-3, 8.4).
#pragma once

#include <array>
#include <cstdint>

#include "common/bit_reader.h"

namespace vemo::aac::ps {

inline constexpr int max_bands = 34;
inline constexpr int max_phase_bands = 17;
inline constexpr int max_coded_envelopes = 4;

// One parameter of one envelope, by band.
using Indices = std::array<int8_t, max_bands>;

// How the intensity differences (IID) or the coherences (ICC) are coded. Phases follow the mode of the IID.
struct Mode {
  bool is_enabled;
  uint8_t value;  // kept while the parameter is disabled
  uint8_t count;
  uint8_t phase_count;

  bool is_reserved() const { return value > 5; }
  // For IID the fine quantiser, for ICC the mixing procedure Rb.
  bool is_alternative() const { return value > 2; }
  bool has_10_bands() const { return value % 3 == 0; }
  bool has_34_bands() const { return value % 3 == 2; }
};

// What holds until the stream says otherwise.
struct Header {
  Mode iid;
  Mode icc;
  bool has_extension;
  bool has_phases;
  bool has_34_bands;
};

struct Deltas {
  bool is_time_coded;
  Indices values;
};

struct CodedEnvelope {
  int end;  // a slot; only with variable borders
  Deltas iid;
  Deltas icc;
  Deltas ipd;
  Deltas opd;
};

struct zaacd_ps_frame {
  bool is_valid;
  bool has_variable_borders;
  int envelope_count;
  std::array<CodedEnvelope, max_coded_envelopes> envelopes;
};

// The extension inside it may reach up to the bit position `end`.
void zaacd_ps_data(uint32_t end, BitCursor& bits, Header& header, zaacd_ps_frame& frame);

}  // namespace vemo::aac::ps
