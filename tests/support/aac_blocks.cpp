/*
 * Writes AAC raw data blocks bit by bit from channel and program specs, as input for decoder
 * tests. Each BlockBuilder method appends one element to the same bits, so the order of calls is
 * the order in the block. An element is its id followed by what a callback writes; the channel
 * elements end in put_channel, which keeps the field order of the AAC syntax.
 */
#include "support/aac_blocks.h"

#include <bit>
#include <cstdlib>

#include "aac/bands.h"
#include "aac/codebooks.h"

namespace vemo::test {
namespace {

using aac::ElementId;

bool is_short(const ChannelSpec& channel) { return channel.sequence == aac::WindowSequence::eight_short; }

// Each set bit joins a window to the one before it: grouping 0 leaves 8 groups, 0b1100000 leaves
// 6, all seven bits leave 1.
int group_count(const ChannelSpec& channel) {
  return is_short(channel) ? 8 - std::popcount(static_cast<unsigned>(channel.grouping)) : 1;
}

// An empty function writes only the 0 flag; otherwise the 1 is followed by its contents.
void put_optional(BitBuilder& bits, const PutBits& put) {
  bits.flag(put != nullptr);
  if (put) put(bits);
}

void put_ics_info(BitBuilder& bits, const ChannelSpec& channel) {
  bits.put(0, 1).put(static_cast<int>(channel.sequence), 2).put(0, 1);
  if (is_short(channel)) {
    bits.put(channel.max_sfb, 4).put(channel.grouping, 7);
  } else {
    put_optional(bits.put(channel.max_sfb, 6), channel.prediction);
  }
}

void put_pair(BitBuilder& bits, int32_t first, int32_t second) {
  // Magnitudes are capped for the table index only; the escape below carries the full value.
  const auto digit = [](int32_t value) { return std::min(std::abs(value), aac::escape_magnitude); };
  const Codeword code = aac::spectral_codes_11[17 * digit(first) + digit(second)];
  bits.put(code.bits, code.length);
  for (const int32_t value : {first, second}) {
    if (value != 0) bits.flag(value < 0);
  }
  for (const int32_t value : {first, second}) {
    const int width = static_cast<int>(std::bit_width(static_cast<uint32_t>(std::abs(value)))) - 1;
    // The escape is width - 4 ones, a zero, then the low width bits. For 37, width is 5: -2 cut to
    // 2 bits gives 10, then come 00101, read back as 32 + 5.
    if (width >= 4) bits.put(-2, width - 3).put(std::abs(value), width);
  }
}

}  // namespace

void put_difference(BitBuilder& bits, int difference) {
  const Codeword code = aac::scale_factor_codes[difference + aac::scale_factor_bias];
  bits.put(code.bits, code.length);
}

void put_channel(BitBuilder& bits, const ChannelSpec& channel, bool common_window) {
  bits.put(channel.scale_factor, 8);
  if (!common_window) put_ics_info(bits, channel);
  const int sections = group_count(channel) * channel.max_sfb;
  // Each band of each group is a section of its own with length 1, so no length needs an escape.
  for (int i = 0; i < sections; ++i) bits.put(channel.book, 4).put(1, is_short(channel) ? 3 : 5);
  // Differences of 0 keep each scale factor at the first value. Bands of the zero book have none.
  for (int i = 0; i < sections && channel.book != aac::codebook::zero; ++i) put_difference(bits, 0);
  put_optional(bits, channel.pulses);
  put_optional(bits, channel.tns);
  put_optional(bits, channel.gain_control);
  // Spectral lines are written for the escape book only.
  if (channel.book != aac::codebook::escape) return;

  const aac::BandTable& bands =
      (is_short(channel) ? aac::short_bands : aac::long_bands)[aac::zaacd_rate_to_sfi(44100)];
  std::vector<int32_t> lines = channel.lines;
  // Fills up with zeros or cuts to what max_sfb covers, as a decoder reads exactly that many
  // lines.
  lines.resize(bands.offsets[std::min<int>(channel.max_sfb, bands.count)] * (is_short(channel) ? 8 : 1));
  for (size_t i = 0; i < lines.size(); i += 2) put_pair(bits, lines[i], lines[i + 1]);
}

void put_program_config(BitBuilder& bits, const ProgramSpec& program) {
  bits.put(0, 4).put(program.profile, 2).put(aac::zaacd_rate_to_sfi(program.sample_rate), 4);
  bits.put(std::ssize(program.front), 4).put(0, 4 + 4 + 2 + 3).put(program.coupling_count, 4).put(0, 3);
  for (const auto& [id, tag] : program.front) bits.flag(id == ElementId::cpe).put(tag, 4);
  bits.put(0, 5 * program.coupling_count).align().put(program.comment_length, 8);
  for (int i = 0; i < program.comment_length; ++i) bits.put('c', 8);
}

BlockBuilder& BlockBuilder::element(ElementId id, const PutBits& put) {
  put(bits_.put(static_cast<int>(id), 3));
  return *this;
}

BlockBuilder& BlockBuilder::single(ElementId id, const ChannelSpec& channel, int tag) {
  return element(id, [&](BitBuilder& bits) { put_channel(bits.put(tag, 4), channel); });
}

BlockBuilder& BlockBuilder::cpe(const ChannelSpec& left, const ChannelSpec& right, int ms_mask, int tag) {
  return element(ElementId::cpe, [&](BitBuilder& bits) {
    // The left channel's window info serves both, so the right one must have the same sequence,
    // grouping and max_sfb.
    put_ics_info(bits.put(tag, 4).flag(true), left);
    bits.put(ms_mask, 2);
    for (int i = 0; ms_mask == 1 && i < group_count(left) * left.max_sfb; ++i) bits.flag(true);
    put_channel(bits, left, true);
    put_channel(bits, right, true);
  });
}

BlockBuilder& BlockBuilder::pce(const ProgramSpec& program) {
  return element(ElementId::pce, [&](BitBuilder& bits) { put_program_config(bits, program); });
}

BlockBuilder& BlockBuilder::fill(int type, int count) {
  return element(ElementId::fil, [&](BitBuilder& bits) {
    bits.put(std::min(count, 15), 4);
    // The decoder adds this byte to 15 and takes off 1: a count of 20 is written as 15, then 6.
    // count must be 1 to 269, as the type byte is written in any case.
    if (count >= 15) bits.put(count - 14, 8);
    bits.put(type, 4).put(0, 4);
    for (int i = 1; i < count; ++i) bits.put(0, 8);
  });
}

}  // namespace vemo::test
