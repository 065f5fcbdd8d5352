// What the parser makes of one raw data block, and what the later stages work on.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "aac/bands.h"
#include "aac/syntax.h"
#include "common/kernel.h"

namespace vemo::aac {

// The channels of a block are numbered in slots: one for an SCE or LFE, two neighbouring ones for a CPE.
inline constexpr int max_slots = 6;

// The time signal has this many fraction bits below those of 16-bit PCM. Spectra have none.
inline constexpr int time_fraction_bits = 9;

// One value for each band of each window group. The bands of a long window run on into the later rows.
template <typename T>
using PerBand = std::array<T, 16 * short_windows>;

constexpr int band_entry(int group, int band) { return 16 * group + band; }

// ics_info(), and what zaacd_window_grouping derives from it.
struct WindowLayout {
  WindowSequence sequence;
  WindowShape shape;
  uint8_t max_sfb;  // at most bands.count
  uint8_t scale_factor_grouping;

  uint8_t window_count;
  uint8_t group_count;
  std::array<uint8_t, short_windows> group_length;
  BandTable bands;

  bool is_short() const { return sequence == WindowSequence::eight_short; }
};

// Calls visit(entry, first_line, width) for each band below max_sfb of each window, in window order.
template <typename Visit>
VEMO_INLINE void for_each_band(const WindowLayout& layout, Visit visit) {
  const BandTable bands = layout.bands;
  int window_start = 0;
  for (int group = 0; group < layout.group_count; ++group) {
    for (int window = 0; window < layout.group_length[group]; ++window, window_start += short_length) {
      for (int band = 0; band < layout.max_sfb; ++band) {
        visit(band_entry(group, band), window_start + bands.offsets[band], bands.width(band));
      }
    }
  }
}

struct LtpData {
  static constexpr int max_bands = 40;

  bool present;
  uint8_t coefficient;
  uint16_t lag;
  std::array<bool, max_bands> used;
};

struct TnsFilter {
  static constexpr int max_order = 12;

  uint8_t length;  // in bands
  uint8_t order;   // at most max_order
  bool downward;
  uint8_t resolution;  // 3 or 4 bits
  bool compressed;     // the indexes have one bit less
  std::array<uint8_t, max_order> indexes;
};

struct TnsData {
  struct Window {
    uint8_t filter_count;
    std::array<TnsFilter, 3> filters;
  };

  bool present;
  std::array<Window, short_windows> windows;
};

enum class MsMask : uint8_t { none, per_band, all, reserved };

// The side information of one individual_channel_stream().
struct zaacd_stream_rec {
  ElementId element;
  bool first_of_pair;
  WindowLayout layout;
  PerBand<uint8_t> codebooks;
  PerBand<int32_t> scale_factors;  // or noise energies, or intensity positions, as the codebook says
  MsMask ms_mask;                  // this and ms_used are kept in the first channel of a pair
  PerBand<bool> ms_used;
  LtpData ltp;
  TnsData tns;
};

struct Channel {
  // The first half holds in turn the quantised lines in stream order, the spectrum in window order and the
  // time signal. SBR fills both halves.
  alignas(32) std::array<int32_t, 2 * frame_length> values;
  zaacd_stream_rec stream;
};

enum class CouplingPoint : uint8_t { before_tns, after_tns, after_filter_bank };

// coupling_channel_element().
struct zaacd_cce_rec {
  static constexpr int max_gain_lists = 6;
  static constexpr int gain_fraction_bits = 10;

  struct Target {
    ElementId element;
    uint8_t tag;
    bool left;  // of a pair; with neither set, one gain list serves both channels
    bool right;
  };

  CouplingPoint point;
  uint8_t target_count;
  std::array<Target, 8> targets;
  std::array<PerBand<int32_t>, max_gain_lists> gains;
  Channel channel;
};

// It starts as zeros, and clear() makes it so again.
struct RawBlock {
  std::array<Channel, max_slots> channels;
  zaacd_cce_rec coupling;
  int channel_count;
  bool has_coupling;
  bool has_sbr;
  bool has_ps;
  int dirty_slots;

  // A slot must be claimed before it is written: only the claimed ones are cleared.
  Channel& claim(int slot) {
    dirty_slots = std::max(dirty_slots, slot + 1);
    return channels[slot];
  }

  std::span<Channel> decoded() { return std::span(channels).first(channel_count); }

  void clear() {
    for (Channel& channel : std::span(channels).first(std::max(dirty_slots, channel_count))) {
      std::fill_n(channel.values.data(), has_sbr ? channel.values.size() : frame_length, 0);
      channel.stream = {};
    }
    if (has_coupling) coupling = {};
    channel_count = dirty_slots = 0;
    has_coupling = has_sbr = has_ps = false;
  }
};

}  // namespace vemo::aac
