/*
 * Parses one channel's part of an AAC frame, from the window layout to the quantised lines.
 * zaacd_ics runs the steps in stream order, and each relies on earlier ones: the layout bounds the
 * band loops, the codebooks decide how a scale factor is read, and the recorded sections say where
 * the lines go. The BSAC header reader calls the layout and TNS functions on their own. With
 * Purpose::sizing the same walk steps over gain control but gives up on prediction.
 */
#include "aac/decoder/channel_stream.h"

#include <algorithm>
#include <array>
#include <span>

#include "aac/decoder/spectral_data.h"
#include "vemo/aac.h"

namespace vemo::aac {
namespace {

struct Section {
  uint8_t book;
  uint8_t group_length;
  uint16_t group_start;  // in lines
  uint8_t first_band;
  uint8_t end_band;
};

struct Pulse {
  uint8_t offset;
  uint8_t amplitude;
};

// What is needed only until the channel's lines are read.
struct zaacd_section_rec {
  PerBand<Section> sections;  // those with spectral data
  size_t section_count = 0;
  std::array<Pulse, 4> pulses;
  size_t pulse_count = 0;
  int pulse_start_band = 0;
};

// A field with all bits set says that another follows: with 3 bits, 7, 7 and 2 make 16.
int read_section_length(BitCursor& bits, int field_width) {
  const uint32_t more = low_mask(field_width);
  uint32_t length = 0;
  for (uint32_t field = more; field == more; length += field) field = bits.read(field_width);
  return static_cast<int>(length % 64);
}

int read_sections(BitCursor& bits, zaacd_stream_rec& stream, zaacd_section_rec& record) {
  constexpr int max_sections = 64;  // of a group; it ends a run of empty ones
  const WindowLayout& layout = stream.layout;
  uint16_t group_start = 0;
  for (int group = 0; group < layout.group_count; ++group) {
    for (int band = 0, count = 0; band < layout.max_sfb && count < max_sections; ++count) {
      const auto book = static_cast<uint8_t>(bits.read(4));
      const int end = band + read_section_length(bits, layout.is_short() ? 3 : 5);
      // The limit is the table's band count, so a section may still end above max_sfb;
      // read_spectral_data stops at such a one.
      if (end > layout.bands.count) return ZAAC_MALFORMED;
      // Empty sections are not recorded, so there are never more records than bands.
      if (end > band && codebook::is_spectral(book)) {
        record.sections[record.section_count++] = {book, layout.group_length[group], group_start,
                                                   static_cast<uint8_t>(band), static_cast<uint8_t>(end)};
      }
      for (; band < end; ++band) stream.codebooks[band_entry(group, band)] = book;
    }
    group_start += layout.group_length[group] * short_length;
  }
  return ZAAC_OK;
}

// Three values run side by side through all groups, each changed only by bands of its own kind.
// Other bands get 0 and take no bits.
int read_scale_factors(BitCursor& source, int global_gain, zaacd_stream_rec& stream) {
  constexpr int noise_offset = 90;
  // The work is done on a copy with a word fetched ahead, so the caller's cursor moves only when
  // this is stored back.
  BitCursor bits = source;
  uint32_t word = bits.word();
  int scale_factor = global_gain;
  int noise_energy = global_gain - noise_offset;
  int intensity_position = 0;
  bool is_first_noise = true;
  int result = ZAAC_OK;
  for (int group = 0; group < stream.layout.group_count; ++group) {
    const int end = band_entry(group, stream.layout.max_sfb);
    for (int entry = band_entry(group, 0); entry < end; ++entry) {
      const uint8_t book = stream.codebooks[entry];
      int value = 0;
      if (codebook::is_spectral(book)) {
        value = scale_factor += read_difference(bits, word);
      } else if (codebook::is_intensity(book)) {
        value = intensity_position += read_difference(bits, word);
      } else if (book == codebook::noise) {
        // The first noise band has 9 plain bits instead of a code: with a gain of 150 and bits of
        // 270, the energy is 150 - 90 + 270 - 256 = 74.
        value = noise_energy += is_first_noise ? static_cast<int>(bits.read(9)) - 256 : read_difference(bits);
        // The noise value was taken from the cursor itself, so the word fetched before it is out
        // of date.
        word = bits.word();
        is_first_noise = false;
      } else if (book == codebook::reserved) {
        result = ZAAC_RESERVED_CODEBOOK;
      }
      stream.scale_factors[entry] = value;
    }
  }
  source = bits;
  return result;
}

void read_pulses(BitCursor& bits, zaacd_section_rec& record) {
  record.pulse_count = bits.read(2) + 1;
  record.pulse_start_band = static_cast<int>(bits.read(6));
  for (Pulse& pulse : std::span(record.pulses).first(record.pulse_count)) {
    pulse.offset = bits.read(5);
    pulse.amplitude = bits.read(4);
  }
}

int add_pulses(const zaacd_section_rec& record, const BandTable& bands, int32_t* lines) {
  if (record.pulse_start_band >= bands.count) return ZAAC_MALFORMED;
  int line = bands.offsets[record.pulse_start_band];
  for (const Pulse& pulse : std::span(record.pulses).first(record.pulse_count)) {
    line += pulse.offset;
    if (line >= frame_length) return ZAAC_MALFORMED;
    // A pulse enlarges the magnitude: -3 with an amplitude of 2 becomes -5. A 0 is treated as
    // negative.
    lines[line] = wrap_add(lines[line], lines[line] > 0 ? pulse.amplitude : -pulse.amplitude);
  }
  return ZAAC_OK;
}

void read_tns_filter(BitCursor& bits, bool is_short, int resolution, TnsFilter& filter) {
  filter.length = bits.read(is_short ? 4 : 6);
  const int order = static_cast<int>(bits.read(is_short ? 3 : 5));
  filter.order = std::min(order, TnsFilter::max_order);
  if (order == 0) return;
  filter.downward = bits.flag();
  filter.compressed = bits.flag();
  filter.resolution = resolution;
  const int width = resolution - filter.compressed;
  for (int i = 0; i < filter.order; ++i) filter.indexes[i] = bits.read(width);
  // Coefficients beyond those kept must still be passed, or the next field would be read from the
  // wrong place.
  bits.skip((order - filter.order) * width);
}

// Gain control belongs to the SSR profile. It is not decoded: only sizing steps over it.
void skip_gain_control(BitCursor& bits, WindowSequence sequence) {
  struct Fields {
    int windows;
    int first_location_width;
    int later_location_width;
  };
  constexpr Fields by_sequence[] = {{1, 5, 0}, {2, 4, 2}, {8, 2, 2}, {2, 4, 5}};
  constexpr int level_width = 4;
  const Fields& fields = by_sequence[static_cast<int>(sequence)];
  for (uint32_t bands = bits.read(2); bands > 0; --bands) {
    for (int window = 0; window < fields.windows; ++window) {
      const int location_width = window == 0 ? fields.first_location_width : fields.later_location_width;
      // In a long window, 3 entries make 3 * (4 + 5) = 27 bits to skip.
      bits.skip(bits.read(3) * (level_width + location_width));
    }
  }
}

// The lines of a group stay interleaved: band by band, and within a band window by window.
int read_spectral_data(BitCursor& bits, const zaacd_section_rec& record, Channel& channel) {
  const WindowLayout& layout = channel.stream.layout;
  for (const Section& section : std::span(record.sections).first(record.section_count)) {
    if (section.end_band > layout.max_sfb) return ZAAC_OK;  // it has no last line, which ends the data
    const int first = layout.bands.offsets[section.first_band] * section.group_length;
    const int end = layout.bands.offsets[section.end_band] * section.group_length;
    if (!read_lines(bits, section.book, &channel.values[section.group_start + first], end - first)) {
      return ZAAC_MALFORMED;
    }
  }
  // Pulses of a short frame have been read, which keeps the cursor right, but are not applied.
  if (record.pulse_count == 0 || layout.is_short()) return ZAAC_OK;
  return add_pulses(record, layout.bands, channel.values.data());
}

}  // namespace

// The sequence must be read before max_sfb: it decides the width of that field and whether
// grouping bits follow.
void read_window_fields(BitCursor& bits, WindowLayout& layout) {
  bits.skip(1);  // ics_reserved_bit
  layout.sequence = static_cast<WindowSequence>(bits.read(2));
  layout.shape = static_cast<WindowShape>(bits.read(1));
  layout.max_sfb = bits.read(layout.is_short() ? 4 : 6);
  layout.scale_factor_grouping = layout.is_short() ? bits.read(7) : 0;
}

int zaacd_ics_info(BitCursor& bits, Purpose purpose, WindowLayout& layout, bool& has_prediction) {
  read_window_fields(bits, layout);
  has_prediction = !layout.is_short() && bits.flag();
  return has_prediction && purpose == Purpose::sizing ? ZAAC_UNSUPPORTED : ZAAC_OK;
}

// `rate_index` must lie within the band tables. The layout is filled in even when the result is
// ZAAC_MALFORMED, so a caller must check that before it loops up to max_sfb.
int zaacd_window_grouping(int rate_index, WindowLayout& layout) {
  layout.bands = (layout.is_short() ? short_bands : long_bands)[rate_index];
  layout.window_count = layout.is_short() ? short_windows : 1;
  layout.group_count = 1;
  // This also clears the other lengths, which the loop counts up from 0.
  layout.group_length = {1};
  for (int window = 1; window < layout.window_count; ++window) {
    // The highest of the 7 bits belongs to window 1, and a 1 joins a window to the one before:
    // 1011000 gives groups of 2, 3, 1, 1 and 1.
    const bool joins_group = layout.scale_factor_grouping >> (short_windows - 1 - window) & 1;
    if (!joins_group) ++layout.group_count;
    ++layout.group_length[layout.group_count - 1];
  }
  return layout.max_sfb <= layout.bands.count ? ZAAC_OK : ZAAC_MALFORMED;
}

void zaacd_ltp_data(BitCursor& bits, zaacd_stream_rec& stream) {
  LtpData& ltp = stream.ltp;
  ltp.present = bits.flag();
  if (!ltp.present) return;
  ltp.lag = bits.read(11);
  ltp.coefficient = bits.read(3);
  const int bands = std::min<int>(stream.layout.max_sfb, LtpData::max_bands);
  for (int band = 0; band < bands; ++band) ltp.used[band] = bits.flag();
}

void read_tns_data(BitCursor& bits, zaacd_stream_rec& stream) {
  stream.tns.present = bits.flag();
  if (!stream.tns.present) return;
  const bool is_short = stream.layout.is_short();
  for (TnsData::Window& window : std::span(stream.tns.windows).first(stream.layout.window_count)) {
    window.filter_count = bits.read(is_short ? 1 : 2);
    if (window.filter_count == 0) continue;
    // One resolution serves all filters of a window, and a window without filters has no such bit.
    const int resolution = bits.flag() ? 4 : 3;
    for (int i = 0; i < window.filter_count; ++i)
      read_tns_filter(bits, is_short, resolution, window.filters[i]);
  }
}

int zaacd_ics(BitCursor& bits, Purpose purpose, int rate_index, bool common_window, Channel& channel) {
  zaacd_stream_rec& stream = channel.stream;
  if (is_exhausted(bits)) return ZAAC_TRUNCATED;
  const int global_gain = static_cast<int>(bits.read(8));
  // With a common window, the caller must have filled in the layout already.
  if (!common_window) {
    bool has_prediction = false;
    if (const int result = zaacd_ics_info(bits, purpose, stream.layout, has_prediction)) return result;
    if (const int result = zaacd_window_grouping(rate_index, stream.layout)) return result;
    if (has_prediction) zaacd_ltp_data(bits, stream);
  }

  zaacd_section_rec record;
  if (const int result = read_sections(bits, stream, record)) return result;
  if (const int result = read_scale_factors(bits, global_gain, stream)) return result;
  if (bits.flag()) read_pulses(bits, record);
  read_tns_data(bits, stream);
  if (bits.flag()) {
    if (purpose == Purpose::decoding) return ZAAC_UNSUPPORTED;
    skip_gain_control(bits, stream.layout.sequence);
  }
  // A stream that ended within the side information is caught here, before its lines are decoded.
  if (is_exhausted(bits)) return ZAAC_TRUNCATED;
  return read_spectral_data(bits, record, channel);
}

}  // namespace vemo::aac
