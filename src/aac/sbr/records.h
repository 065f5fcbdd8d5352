// What the SBR payloads of a stream say.
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/records.h"
#include "aac/ps/syntax.h"
#include "aac/sbr/band_tables.h"

namespace vemo::aac::sbr {

inline constexpr int max_envelopes = 5;
inline constexpr int max_noise_floors = 2;
inline constexpr int energy_fraction_bits = 29;
inline constexpr int noise_fraction_bits = 24;

// sbr_header(), with the values of the fields that it may leave out.
struct Header {
  bool has_3db_steps = false;  // bs_amp_res; otherwise 1.5 dB
  BandFields bands;
  uint8_t limiter_bands = 2;
  uint8_t limiter_gains = 2;
  bool interpolates = true;
  bool smooths = false;  // bs_smoothing_mode is 0
};

// The setup of an SCE or CPE. The tables are valid while it has a header.
struct Element {
  bool has_header = false;
  Header header;
  BandTables tables;
};

// sbr_grid().
struct Grid {
  bool has_3db_steps;
  int envelope_count;
  std::array<int, max_envelopes + 1> borders;  // in QMF slots, rising strictly from at most 6 to at most 38
  std::array<Resolution, max_envelopes> resolutions;
  int second_floor;  // the first envelope of the second noise floor
  int transient;     // l_A: the envelope that starts at a transient, or -1

  int floor_count() const { return envelope_count > 1 ? 2 : 1; }
  int floor_of(int envelope) const { return envelope_count > 1 && envelope >= second_floor; }
};

using ScaleFactors = std::array<int8_t, max_envelope_bands>;
using NoiseFactors = std::array<int8_t, max_noise_bands>;
using SinusoidFlags = std::array<bool, max_envelope_bands>;

// The energy of band i is mantissas[i] * 2^exponent.
struct Envelope {
  std::array<int32_t, max_envelope_bands> mantissas;  // Q29
  int exponent;
};

using NoiseFloor = std::array<int32_t, max_noise_bands>;  // noise over signal energy, Q24

// One frame of one channel.
struct ChannelData {
  const Element* element;  // null if the frame has no usable data; nothing else is valid then
  bool is_reset;
  Grid grid;
  std::array<bool, max_envelopes> envelope_is_time_coded;
  std::array<bool, max_noise_floors> floor_is_time_coded;
  std::array<uint8_t, max_noise_bands> inverse_filtering;
  std::array<ScaleFactors, max_envelopes> scale_factors;
  std::array<NoiseFactors, max_noise_floors> noise_factors;
  SinusoidFlags sinusoids;

  std::array<Envelope, max_envelopes> envelopes;
  std::array<NoiseFloor, max_noise_floors> noise_floors;
};

// The values that deltas along time are added to.
struct DeltaBase {
  Resolution resolution;
  ScaleFactors scale_factors;
  NoiseFactors noise_factors;
};

// What the parser keeps from frame to frame. An element is found at its first slot.
struct zaacd_sbr_state {
  std::array<Element, max_slots> elements;
  std::array<DeltaBase, max_slots> bases{};
  ps::Header ps{};
};

struct zaacd_sbr_frame {
  std::array<ChannelData, max_slots> channels;
  ps::zaacd_ps_frame ps;

  void clear() {
    for (ChannelData& channel : channels) channel.element = nullptr;
    ps.is_valid = false;
  }
};

}  // namespace vemo::aac::sbr
