/*
 * Decodes an audio packet in two steps that share a zvorbisd_work. zvorbisd_vld_audio_pkt reads
 * the packet in stream order: the mode, a floor for each channel, then the residues of each submap
 * into the channels' lines. zvorvisd_sp_recon then undoes the coupling and shapes the lines with
 * the floors. It reads the mapping, block size and floor flags that the first step stored, so it
 * must follow a successful call of it for the same packet.
 */
#include "ogg/decoder/audio_packet.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

const Floor& floor_of(const Setup& setup, const zvorbisd_mapping& mapping, int channel) {
  // The channel leads to its submap and that to its floor. The indices are not checked here, so
  // the setup must hold only valid ones.
  return setup.floors[mapping.submaps[mapping.submap_of_channel[channel]].floor];
}

bool parse_floor(const Floor& floor, Codebooks books, zvorbis_bsr& bits, FloorData& data) {
  if (const auto* posts = std::get_if<zvorbisd_floor1>(&floor)) {
    return zvorbisd_flr_1_parse(*posts, books, bits, data);
  }
  // What is not floor type 1 is taken for type 0, here and in apply_floor, so a further type needs
  // a branch in both.
  return zvorbisd_flr_0_parse(*std::get_if<zvorbisd_floor0>(&floor), books, bits, data);
}

void apply_floor(const Floor& floor, const FloorData& data, bool is_long, std::span<int32_t> lines) {
  if (const auto* posts = std::get_if<zvorbisd_floor1>(&floor)) {
    apply_floor1(*posts, data, lines);
  } else {
    apply_floor0(*std::get_if<zvorbisd_floor0>(&floor), data, is_long, lines);
  }
}

// A silent channel has a residue too when it is coupled with one that sounds.
bool has_residue(const zvorbisd_work& work, int channel) {
  // Magnitude 5 and angle 0 uncouple to 5 and 5, so either vector can matter to both channels. The
  // test looks at channels 0 and 1 only, and thus relies on coupling being between these two.
  if (work.mapping->coupling_count == 0) return work.channels[channel].floor_used;
  return work.channels[0].floor_used || work.channels[1].floor_used;
}

void parse_submap(const Headers& headers, int submap, zvorbis_bsr& bits, zvorbisd_work& work) {
  std::array<ResidueChannel, max_channels> bundle;
  size_t count = 0;
  for (int channel = 0; channel < headers.stream.channels; ++channel) {
    if (work.mapping->submap_of_channel[channel] != submap) continue;
    // Packs the submap's channels without gaps and in channel order, as one residue decodes them
    // together.
    bundle[count++] = {work.channels[channel].lines.data(), has_residue(work, channel)};
  }
  const zvorbisd_residue& residue = headers.setup->residues[work.mapping->submaps[submap].residue];
  zvorbisd_res_parse(residue, std::span(bundle).first(count), work.line_count, bits, work.residue);
}

// Section 4.3.5.
VEMO_CLONED void uncouple(int32_t* __restrict magnitudes, int32_t* __restrict angles, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t magnitude = magnitudes[i];
    const int32_t angle = angles[i];
    // Magnitude 5 with angle 2 gives 5 and 3, and with angle -2 it gives 3 and 5. For magnitude -5
    // the step changes sign: angle 2 gives -5 and -3. Both inputs are read before either is
    // overwritten, and the two arrays must not overlap.
    const int32_t step = magnitude > 0 ? angle : wrap_neg(angle);
    magnitudes[i] = wrap_add(magnitude, angle > 0 ? 0 : step);
    angles[i] = wrap_sub(magnitude, angle > 0 ? step : 0);
  }
}

}  // namespace

int zvorbisd_vld_audio_pkt(const Headers& headers, zvorbis_bsr& bits, zvorbisd_work& work) {
  const Setup& setup = *headers.setup;
  // A set first bit marks a header packet.
  if (zvorbis_bsr_read1_le32(bits)) return ZVORBISD_NOT_AUDIO;
  const size_t mode = zvorbis_bsr_read_le32(bits, bit_length(setup.modes.size() - 1));
  // Three modes take 2 bits, which can also hold 3, hence the range check. A single mode takes no
  // bits. An empty packet reads as zeros and is caught by the overrun.
  if (bits.overrun() || mode >= setup.modes.size()) return ZVORBISD_NOT_AUDIO;

  work.mapping = &setup.mappings[setup.modes[mode].mapping];
  work.is_long = setup.modes[mode].is_long;
  work.line_count = headers.stream.block_sizes[work.is_long] / 2;
  if (work.is_long) read_field(bits, 2);  // the window flags; the actual blocks decide instead

  for (int i = 0; i < headers.stream.channels; ++i) {
    zvorbisd_work::Channel& channel = work.channels[i];
    channel.floor_used =
        parse_floor(floor_of(setup, *work.mapping, i), setup.books.span(), bits, channel.floor);
    // Clears what an earlier packet left, so lines that the residues do not code are zero.
    std::fill_n(channel.lines.begin(), work.line_count, 0);
  }
  for (int submap = 0; submap < work.mapping->submap_count; ++submap) {
    parse_submap(headers, submap, bits, work);
  }
  // Running out of bits within the floors or residues is not an error: the packet is decoded as
  // far as it goes.
  return ZVORBISD_OK;
}

void zvorvisd_sp_recon(const Headers& headers, zvorbisd_work& work) {
  const zvorbisd_mapping& mapping = *work.mapping;
  // Backwards, because a channel may take part in several steps and the last one applied must be
  // undone first.
  for (int step = mapping.coupling_count - 1; step >= 0; --step) {
    const auto [magnitude, angle] = mapping.coupling[step];
    uncouple(work.channels[magnitude].lines.data(), work.channels[angle].lines.data(), work.line_count);
  }
  for (int i = 0; i < headers.stream.channels; ++i) {
    zvorbisd_work::Channel& channel = work.channels[i];
    const std::span<int32_t> lines = std::span(channel.lines).first(work.line_count);
    if (channel.floor_used) {
      apply_floor(floor_of(*headers.setup, mapping, i), channel.floor, work.is_long, lines);
    } else {
      // Uncoupling can put a partner's values into a silent channel, so its lines have to be
      // cleared here, after that.
      std::ranges::fill(lines, 0);
    }
  }
}

}  // namespace vemo::vorbis
