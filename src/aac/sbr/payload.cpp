/*
 * Parses one SBR payload into the element's header and tables and the frame's channel records. An
 * optional header comes first and may rebuild the band tables, which the channel data needs for
 * its band counts. The channels follow, either separately or coupled, and then any extensions, of
 * which Parametric Stereo is decoded. Headers, tables and delta bases persist in the state, so a
 * payload without a header relies on an earlier one.
 */
#include "aac/sbr/payload.h"

#include "aac/sbr/envelopes.h"
#include "aac/sbr/extensions.h"
#include "aac/sbr/grid.h"

namespace vemo::aac::sbr {
namespace {

constexpr int crc_bits = 10;
constexpr uint32_t extension_id_ps = 2;

Header read_header(BitCursor& bits) {
  Header header;
  header.has_3db_steps = bits.flag();
  header.bands.start_freq = bits.read(4);
  header.bands.stop_freq = bits.read(4);
  header.bands.xover_band = bits.read(3);
  bits.skip(2);  // reserved
  // Both flags precede the optional fields, so they are read together. A group that is absent
  // keeps the values of a fresh Header, not those of the previous one.
  const bool has_scales = bits.flag();
  const bool has_adjustment = bits.flag();
  if (has_scales) {
    header.bands.freq_scale = bits.read(2);
    header.bands.alter_scale = bits.read(1);
    header.bands.noise_bands = bits.read(2);
  }
  if (has_adjustment) {
    header.limiter_bands = bits.read(2);
    header.limiter_gains = bits.read(2);
    header.interpolates = bits.flag();
    // The bit is inverted: a 1 turns smoothing off.
    header.smooths = !bits.flag();
  }
  return header;
}

// On failure the old tables stay in place but has_header becomes false, so channel data is not
// read until a later header succeeds.
bool reset_element(Element& element, int rate_index) {
  const auto tables = derive_band_tables(rate_index, element.header.bands, element.header.limiter_bands);
  if (tables) element.tables = *tables;
  return element.has_header = tables.has_value();
}

void read_inverse_filtering(BitCursor& bits, const BandTables& tables, ChannelData& channel) {
  for (int band = 0; band < tables.noise.count; ++band) channel.inverse_filtering[band] = bits.read(2);
}

void zaacd_sbr_sinusoidal(BitCursor& bits, const BandTables& tables, ChannelData& channel) {
  // Cleared first, because a zero flag means that no band has a sinusoid and nothing more is read.
  channel.sinusoids = {};
  if (!bits.flag()) return;
  for (int band = 0; band < tables.high.count; ++band) channel.sinusoids[band] = bits.flag();
}

// One channel, or the two of a pair without coupling.
bool read_separate(BitCursor& bits, const Element& element, DeltaBase* bases,
                   std::span<ChannelData> channels) {
  const BandTables& tables = element.tables;
  // The syntax interleaves the channels: both grids, then both sets of delta flags, and so on.
  // Merging these loops would read the bits in the wrong order.
  for (ChannelData& channel : channels) {
    if (!zaacd_sbr_grid(bits, element.header, channel.grid)) return false;
  }
  for (ChannelData& channel : channels) zaacd_sbr_dtdf(bits, channel);
  for (ChannelData& channel : channels) read_inverse_filtering(bits, tables, channel);
  for (size_t i = 0; i < channels.size(); ++i)
    zaacd_sbr_envelope(bits, tables, Coding::level, bases[i], channels[i]);
  for (size_t i = 0; i < channels.size(); ++i)
    zaacd_sbr_noise(bits, tables, Coding::level, bases[i], channels[i]);
  for (ChannelData& channel : channels) {
    zaacd_sbr_env_dequant(tables, channel, nullptr);
    zaacd_sbr_noise_dequant(tables, channel, nullptr);
  }
  return true;
}

bool read_coupled(BitCursor& bits, const Element& element, DeltaBase* bases,
                  std::span<ChannelData> channels) {
  const BandTables& tables = element.tables;
  ChannelData& left = channels[0];
  ChannelData& right = channels[1];
  if (!zaacd_sbr_grid(bits, element.header, left.grid)) return false;
  // Copied before the reads below, which see the shared grid only through `right`.
  right.grid = left.grid;
  for (ChannelData& channel : channels) zaacd_sbr_dtdf(bits, channel);
  read_inverse_filtering(bits, tables, left);
  right.inverse_filtering = left.inverse_filtering;
  zaacd_sbr_envelope(bits, tables, Coding::level, bases[0], left);
  zaacd_sbr_noise(bits, tables, Coding::level, bases[0], left);
  // Here the left channel's noise comes before the right channel's envelope, unlike in the
  // separate layout. The right channel carries balances, so dequantisation has to wait until both
  // are read.
  zaacd_sbr_envelope(bits, tables, Coding::balance, bases[1], right);
  zaacd_sbr_noise(bits, tables, Coding::balance, bases[1], right);
  zaacd_sbr_env_dequant(tables, left, &right);
  zaacd_sbr_noise_dequant(tables, left, &right);
  return true;
}

// sbr_single_channel_element() or sbr_channel_pair_element(), up to the extended data. False for a bad grid.
bool read_channels(BitCursor& bits, const Element& element, DeltaBase* bases,
                   std::span<ChannelData> channels) {
  if (bits.flag()) bits.skip(4 * channels.size());  // reserved
  // The coupling bit exists only for a pair, and the short circuit leaves it unread for a single
  // channel.
  const bool is_coupled = channels.size() == 2 && bits.flag();
  if (!(is_coupled ? read_coupled : read_separate)(bits, element, bases, channels)) return false;
  for (ChannelData& channel : channels) zaacd_sbr_sinusoidal(bits, element.tables, channel);
  return true;
}

// False if what follows cannot be found.
bool zaacd_sbr_extension(uint32_t id, uint32_t end, BitCursor& bits, zaacd_sbr_state& state,
                         zaacd_sbr_frame& frame) {
  if (id != extension_id_ps) return false;
  ps::zaacd_ps_data(end, bits, state.ps, frame.ps);
  return frame.ps.is_valid;
}

}  // namespace

bool zaacd_sbr_extension_data(const Payload& payload, BitCursor& bits, zaacd_sbr_state& state,
                              zaacd_sbr_frame& frame, bool& has_ps) {
  Element& element = state.elements[payload.slot];
  if (payload.has_crc) bits.skip(crc_bits);
  bool is_reset = false;
  if (bits.flag()) {
    const Header header = read_header(bits);
    // Compared before the new header replaces the old one. A first header counts as a reset even
    // if its band settings match.
    is_reset = !element.has_header || header.bands != element.header.bands;
    const bool has_new_limiter = header.limiter_bands != element.header.limiter_bands;
    element.header = header;
    if (is_reset) {
      if (!reset_element(element, payload.rate_index)) return false;
    } else if (has_new_limiter) {
      // A new limiter setting alone leaves the other bands valid, so no reset is signalled. A full
      // reset already derives the limiter bands.
      derive_limiter_bands(header.limiter_bands, element.tables);
    }
  }
  const auto channels = std::span(frame.channels).subspan(payload.slot, payload.is_pair ? 2 : 1);
  // Without a header there are no tables to parse with, so the channel data is passed over.
  const bool has_data =
      element.has_header && read_channels(bits, element, &state.bases[payload.slot], channels);
  for (ChannelData& channel : channels) {
    // A null element marks a channel without usable data. This is how a bad grid is reported, as
    // the function still returns true for it.
    channel.element = has_data ? &element : nullptr;
    channel.is_reset = is_reset;
  }
  // The flag can be located only after the channels were read in full.
  if (has_data && bits.flag()) {
    read_extensions(bits, payload.end, [&](uint32_t id, uint32_t end) {
      // Set for the identifier alone, even if the data then proves invalid, and never cleared
      // here.
      has_ps |= id == extension_id_ps;
      return zaacd_sbr_extension(id, end, bits, state, frame);
    });
  }
  // With an end of 128, a position of 100 moves to 128, while one of 130 stays.
  bits.seek(std::max(bits.position(), payload.end));
  return true;
}

}  // namespace vemo::aac::sbr
