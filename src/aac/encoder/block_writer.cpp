/*
 * Turns quantised channels into the bits of one block. zaace_vlc writes the element header and
 * hands each channel to zaace_vlc_ics, which writes gain, window info, sections, scale factors and
 * lines in the order that a decoder reads them. The bits go through BitSink, whose mode decides at
 * compile time whether they are written or only counted, so a count and the real output come from
 * the same code. Nested coders have sinks of their own, and their callers add up the results.
 */
#include "aac/encoder/block_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "aac/codebooks.h"
#include "common/fixed_point.h"

namespace vemo::aac::encoder {
namespace {

// Has the signature of zcmn_bsw_write so that both fit one table, and ignores the writer, which
// may therefore be null when counting.
int zaace_calc_bits(zcmn_bsw*, uint32_t, int width) { return width; }

// By BitMode.
constexpr std::array zaace_bit_func = {zaace_calc_bits, zcmn_bsw_write};

template <BitMode Mode>
struct BitSink {
  zcmn_bsw* writer;
  int bits = 0;

  void put(uint32_t value, int width) {
    constexpr auto emit = zaace_bit_func[static_cast<int>(Mode)];
    emit(writer, value, width);
    bits += width;
  }
  void put(Codeword code) { put(code.bits, code.length); }
  void put(ElementId id) { put(static_cast<uint32_t>(id), 3); }
};

template <BitMode Mode, int Book>
int code_lines(zcmn_bsw* writer, std::span<const int32_t> lines) {
  constexpr SpectralBook book = spectral_books[Book];
  BitSink<Mode> sink = {writer};
  for (size_t first = 0; first < lines.size(); first += book.dimension) {
    // The number of lines must be a multiple of the book's dimension, or the last tuple would run
    // past the end.
    const auto tuple = lines.subspan(first).first<book.dimension>();
    int index = 0;
    for (const int32_t value : tuple) {
      // A signed book needs values within its largest, or the index leaves the table. In an
      // unsigned book larger magnitudes are cut to the largest, and the escape sequence below
      // carries the rest.
      const int digit = book.is_signed ? value + book.largest : std::min(std::abs(value), book.largest);
      // The digits form a number in the book's radix, first line highest: in radix 3, the digits
      // 2, 1, 0, 1 give 64.
      index = index * book.radix() + digit;
    }
    sink.put(book.codes[index]);
    if constexpr (!book.is_signed) {
      // A zero has no sign, so its width is 0.
      for (const int32_t value : tuple) sink.put(value < 0, value != 0);
    }
    // Escape sequences come after all signs of the tuple, in the order of the lines.
    if constexpr (Book == codebook::escape) {
      for (const int32_t value : tuple) {
        if (std::abs(value) >= escape_magnitude) sink.put(zaace_fq_calc_bit_esc(value));
      }
    }
  }
  return sink.bits;
}

// By codebook number, from 1.
template <BitMode Mode>
constexpr auto line_coders = []<int... Index>(std::integer_sequence<int, Index...>) {
  return std::array{&code_lines<Mode, Index + 1>...};
}
(std::make_integer_sequence<int, codebook::escape>());

void put_ics_info(BitSink<BitMode::write>& sink, const CodedChannel& channel) {
  sink.put(0, 1);  // ics_reserved_bit
  sink.put(static_cast<uint32_t>(channel.sequence), 2);
  sink.put(static_cast<uint32_t>(WindowShape::sine), 1);
  if (channel.is_short()) {
    sink.put(channel.max_sfb, 4);
    sink.put(low_mask(7), 7);  // scale_factor_grouping: one group
  } else {
    sink.put(channel.max_sfb, 6);
    sink.put(0, 1);  // predictor_data_present
  }
}

// global_gain has to precede the scale factors, because the first of them is coded as a difference
// from it.
int zaace_vlc_ics(zcmn_bsw* writer, const CodedChannel& channel) {
  BitSink<BitMode::write> sink = {writer};
  sink.put(channel.global_gain, 8);
  put_ics_info(sink, channel);
  sink.bits += zaace_section_data<BitMode::write>(writer, channel);
  sink.bits += zaace_scf_data<BitMode::write>(writer, channel);
  sink.put(0, 3);  // no pulses, no TNS, no gain control
  for (int band = 0; band < channel.max_sfb; ++band) {
    sink.bits += zaace_spec_data<BitMode::write>(writer, channel.codebooks[band], channel.band_lines(band));
  }
  return sink.bits;
}

}  // namespace

template <BitMode Mode>
int zaace_section_data(zcmn_bsw* writer, const CodedChannel& channel) {
  const int field_width = channel.is_short() ? 3 : 5;
  const int more = static_cast<int>(low_mask(field_width));
  BitSink<Mode> sink = {writer};
  for (int first = 0, end = 0; first < channel.max_sfb; first = end) {
    const uint8_t book = channel.codebooks[first];
    while (end < channel.max_sfb && channel.codebooks[end] == book) ++end;
    sink.put(book, 4);
    // A field of all ones means that the length goes on, so a length that is a multiple of it
    // needs a closing 0. With 3-bit fields, 9 bands give 7, 2 and 7 bands give 7, 0.
    for (int left = end - first; left >= 0; left -= more) sink.put(std::min(left, more), field_width);
  }
  return sink.bits;
}

// Scale factors and intensity positions each follow their own predecessor. Bands of the zero book
// send nothing and leave both predecessors alone. With a global gain of 140, scale factors of 140
// and 137 become the differences 0 and -3.
template <BitMode Mode>
int zaace_scf_data(zcmn_bsw* writer, const CodedChannel& channel) {
  BitSink<Mode> sink = {writer};
  int scale_factor = channel.global_gain;
  int intensity_position = 0;
  for (int band = 0; band < channel.max_sfb; ++band) {
    const uint8_t book = channel.codebooks[band];
    if (book == codebook::zero) continue;
    int& previous = codebook::is_intensity(book) ? intensity_position : scale_factor;
    const int value = channel.scale_factors[band];
    const int index = value - std::exchange(previous, value) + scale_factor_bias;
    if (index >= 0 && index < 2 * scale_factor_bias) sink.put(scale_factor_codes[index]);
  }
  return sink.bits;
}

template <BitMode Mode>
int zaace_spec_data(zcmn_bsw* writer, uint8_t book, std::span<const int32_t> lines) {
  return codebook::is_spectral(book) ? line_coders<Mode>[book - 1](writer, lines) : 0;
}

// The templates are defined only here, so the counting versions that other sources link to must be
// instantiated explicitly. The writing versions arise from their use in zaace_vlc_ics.
template int zaace_section_data<BitMode::count>(zcmn_bsw*, const CodedChannel&);
template int zaace_scf_data<BitMode::count>(zcmn_bsw*, const CodedChannel&);
template int zaace_spec_data<BitMode::count>(zcmn_bsw*, uint8_t, std::span<const int32_t>);

// A run of ones, a zero, then the bits below the leading one. For 37 the width is 5, so there is a
// single one, and 37 - 32 = 5 follows: 1 0 00101, 7 bits. The sign is left out, since code_lines
// has already sent it.
Codeword zaace_fq_calc_bit_esc(int32_t value) {
  const auto magnitude = static_cast<uint32_t>(std::abs(value));
  const int width = floor_log2(magnitude);
  const int ones = width - 4;
  return {low_mask(ones) << (width + 1) | (magnitude & low_mask(width)),
          static_cast<uint8_t>(ones + 1 + width)};
}

int zaace_vlc(zcmn_bsw* writer, std::span<const CodedChannel> channels) {
  const bool is_pair = channels.size() == 2;
  BitSink<BitMode::write> sink = {writer};
  sink.put(is_pair ? ElementId::cpe : ElementId::sce);
  sink.put(0, 4);               // element_instance_tag
  // Without a common window, each channel carries its own window info.
  if (is_pair) sink.put(0, 1);  // common_window
  for (const CodedChannel& channel : channels) sink.bits += zaace_vlc_ics(writer, channel);
  sink.put(ElementId::end);
  // Pads to a whole byte: after 1,234 bits, -1,234 & 7 = 6 zeros follow, and none if the block
  // already ends on a byte.
  sink.put(0, -sink.bits & 7);
  return sink.bits;
}

}  // namespace vemo::aac::encoder
