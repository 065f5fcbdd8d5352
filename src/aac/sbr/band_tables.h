// The frequency band tables that a header defines (ISO/IEC 14496-3, 4.6.18.3).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vemo::aac::sbr {

inline constexpr int max_envelope_bands = 48;
inline constexpr int max_noise_bands = 5;
inline constexpr int max_patches = 6;

// The fields of sbr_header() whose change resets the element.
struct BandFields {
  uint8_t start_freq = 0;
  uint8_t stop_freq = 0;
  uint8_t xover_band = 0;
  uint8_t freq_scale = 2;
  uint8_t alter_scale = 1;
  uint8_t noise_bands = 2;

  bool operator==(const BandFields&) const = default;
};

// Band i covers the QMF bands from edges[i] up to edges[i + 1]. It may be empty.
struct Bands {
  int count = 0;
  std::array<uint8_t, max_envelope_bands + 1> edges{};

  int operator[](int index) const { return edges[index]; }
  int first() const { return edges[0]; }
  int end() const { return edges[count]; }
  void append(int edge) { edges[++count] = edge; }
};

// A run of QMF bands that is copied from the core's range.
struct Patch {
  int source;
  int target;
  int width;
};

enum class Resolution : uint8_t { low, high };

struct BandTables {
  Bands high;  // from kx, at most 32, to kx + M, at most 64
  Bands low;
  Bands noise;
  Bands limiter;
  int patch_count = 0;
  std::array<Patch, max_patches> patches{};

  const Bands& of(Resolution resolution) const { return resolution == Resolution::high ? high : low; }
};

// `rate_index` is that of the output rate. Nothing if the standard forbids the combination.
std::optional<BandTables> derive_band_tables(int rate_index, const BandFields& fields, int limiter_density);

// Replaces the limiter bands of derived tables, for a header that changes nothing else of them.
void derive_limiter_bands(int limiter_density, BandTables& tables);

}  // namespace vemo::aac::sbr
