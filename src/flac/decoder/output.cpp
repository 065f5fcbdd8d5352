/*
 * Writes a block of decoded samples in the layout that the configuration asks for. write_pcm picks
 * a routine from one of two constant tables, interleaved or planar, by the stream's channels and
 * the requested channels and bytes; the routine clips or mixes where needed and has the
 * `interleave` template store the samples. Mixing and clipping work in place, on the buffers that
 * the block points to. A combination without a routine, or a routine that declines the sample
 * width, leaves the caller's samples and counts untouched.
 */
#include "flac/decoder/output.h"

#include <algorithm>
#include <initializer_list>
#include <span>

#include "common/fixed_point.h"
#include "common/kernel.h"

namespace vemo::flac {
namespace {

using Slots = void* const*;  // zcmn_pcm_buf::data

// --- Storing ---

// Writes the low `Bytes` bytes of each converted sample of the block's channels `Channel...`, in turns.
template <size_t Bytes, int... Channel>
VEMO_INLINE void interleave(const DecodedBlock& block, void* destination, auto convert) {
  const auto channel = block.channel;  // copies, which the stores cannot alias
  const int size = block.size;
  auto* out = static_cast<uint8_t*>(destination);
  const auto put = [&out](int32_t sample) {
    if constexpr (Bytes == 1) *out = static_cast<uint8_t>(sample);
    if constexpr (Bytes == 2) store_le(out, static_cast<int16_t>(sample));
    if constexpr (Bytes == 3) store_le24(out, sample);
    out += Bytes;
  };
  // The fold runs from left to right, so the order of `Channel...` is the order in memory, and <0,
  // 0> stores a mono sample twice.
  for (int i = 0; i < size; ++i) (put(convert(channel[Channel][i])), ...);
}

// False, with nothing written, for a width that has no layout.
template <int... Channel>
bool interleave_at_own_width(const DecodedBlock& block, void* destination) {
  const auto unchanged = [](int32_t sample) { return sample; };
  if (block.bits < 8 || block.bits > 24) return false;
  if (block.bits == 8) {
    interleave<1, Channel...>(block, destination, unchanged);
  } else if (block.bits <= 16) {
    // Widths between whole bytes are stored unshifted: a 12-bit 2047 stays 2047 in its 2 bytes.
    interleave<2, Channel...>(block, destination, unchanged);
  } else {
    interleave<3, Channel...>(block, destination, unchanged);
  }
  return true;
}

// Neither rounds nor clips.
template <int... Channel>
VEMO_CLONED bool interleave_16_bits(const DecodedBlock& block, void* destination) {
  // At most one of the two shifts is not zero. A 12-bit 100 goes up by 4 bits to 1600; a 24-bit
  // 0x123456 goes down by 8 to 0x1234.
  const int up = std::max(16 - block.bits, 0);
  const int down = std::max(block.bits - 16, 0);
  interleave<2, Channel...>(block, destination, [=](int32_t sample) { return sample << up >> down; });
  return true;
}

bool write_planes(const DecodedBlock& block, int planes, Slots slots,
                  bool (*write_plane)(const DecodedBlock&, void*)) {
  // Each plane goes out as a block of one channel, so a routine for channel 0 serves them all. The
  // planes share one width, so a refusal comes at the first, before anything is written.
  for (int c = 0; c < planes; ++c) {
    if (!write_plane({{block.channel[c]}, block.size, 1, block.bits}, slots[c])) return false;
  }
  return true;
}

// --- Six channels ---

enum Surround { front_left, front_right, centre, low_frequency, back_left, back_right };

// Only these are mixed and clipped.
bool has_mixable_width(const DecodedBlock& block) { return block.bits == 16 || block.bits == 24; }

void clip(const DecodedBlock& block, int channels) {
  if (!has_mixable_width(block)) return;
  // For 16 bits the limit is 32768, which holds samples to -32768 through 32767.
  const int32_t limit = 1 << (block.bits - 1);
  for (int32_t* samples : std::span(block.channel).first(channels)) {
    for (int32_t& sample : std::span(samples, block.size)) sample = std::clamp(sample, -limit, limit - 1);
  }
}

// Into the front pair. The low-frequency channel is dropped.
void dnmix_6ch_to_2ch(const DecodedBlock& block) {
  // The gains are about 0.708 and 0.501, and the latter applies to two channels, so the sum can
  // reach 1.71 times full scale. At 16 bits, three samples of 32767 give 56023, which is why
  // make_stereo clips afterwards.
  constexpr int32_t front_gain = 0x5A990000;  // Q31
  constexpr int32_t other_gain = 0x40200000;
  const int32_t* const middle = block.channel[centre];
  const auto mix = [middle, size = block.size](int32_t* front, const int32_t* back) {
    for (int i = 0; i < size; ++i) {
      // The products are added at 64 bits and shifted once, so that only the total loses its
      // fraction.
      const int64_t others = mul_wide(middle[i], other_gain) + mul_wide(back[i], other_gain);
      front[i] = static_cast<int32_t>((others + mul_wide(front[i], front_gain)) >> 31);
    }
  };
  mix(block.channel[front_left], block.channel[back_left]);
  mix(block.channel[front_right], block.channel[back_right]);
}

void make_stereo(const DecodedBlock& block) {
  if (has_mixable_width(block)) dnmix_6ch_to_2ch(block);
  clip(block, 2);
}

// --- The routines: "pck" is interleaved, "unpck" planar. Each tells whether it wrote. ---

bool zflacd_mux_1ch_to_pck(const DecodedBlock& block, Slots slots) {
  return interleave_at_own_width<0>(block, slots[0]);
}

bool zflacd_mux_1ch_pck_1ch16b(const DecodedBlock& block, Slots slots) {
  return interleave_16_bits<0>(block, slots[0]);
}

bool zflacd_mux_1ch_to_pck_2ch(const DecodedBlock& block, Slots slots) {
  return interleave_at_own_width<0, 0>(block, slots[0]);
}

bool zflacd_mux_1ch_pck_2ch16b(const DecodedBlock& block, Slots slots) {
  return interleave_16_bits<0, 0>(block, slots[0]);
}

bool zflacd_mux_2ch_to_pck(const DecodedBlock& block, Slots slots) {
  return interleave_at_own_width<0, 1>(block, slots[0]);
}

bool zflacd_mux_2ch_to_pck2ch16b(const DecodedBlock& block, Slots slots) {
  return interleave_16_bits<0, 1>(block, slots[0]);
}

bool zflacd_mux_6ch_to_pck6ch(const DecodedBlock& block, Slots slots) {
  clip(block, 6);
  // Only 8, 16 and 24 bits pass; 12 or 20 bits are refused here, unlike in the routines for one or
  // two channels.
  return block.bits % 8 == 0 && interleave_at_own_width<0, 1, 2, 3, 4, 5>(block, slots[0]);
}

bool zflacd_mux_6ch_to_pck6ch16b(const DecodedBlock& block, Slots slots) {
  clip(block, 6);
  return interleave_16_bits<0, 1, 2, 3, 4, 5>(block, slots[0]);
}

bool zflacd_mux_6ch_to_pck2ch16b(const DecodedBlock& block, Slots slots) {
  make_stereo(block);
  return interleave_16_bits<0, 1>(block, slots[0]);
}

bool zflacd_mux_nch_to_unpck(const DecodedBlock& block, Slots slots) {
  return write_planes(block, block.channels, slots, interleave_at_own_width<0>);
}

bool zflacd_mux_nch_to_unpck16b(const DecodedBlock& block, Slots slots) {
  clip(block, block.channels);
  return write_planes(block, block.channels, slots, interleave_16_bits<0>);
}

bool zflacd_mux_6ch_to_unpck2ch(const DecodedBlock& block, Slots slots) {
  make_stereo(block);
  return write_planes(block, 2, slots, interleave_at_own_width<0>);
}

// --- Their tables ---

constexpr uint32_t as_stream = 0;
constexpr uint32_t choices = 3;  // of output channels, and of bytes per sample

// Each stream channel count owns 9 slots, 3 channel choices by 3 byte choices. Six channels to
// stereo at 2 bytes is (5 * 3 + 2) * 3 + 2 = 53, and the highest slot, for 8 channels, is 71 of 72
// entries.
constexpr size_t slot_of(int stream_channels, uint32_t channels, uint32_t sample_bytes) {
  return ((stream_channels - 1) * choices + channels) * choices + sample_bytes;
}

using Routine = bool (*)(const DecodedBlock&, Slots);
using RoutineTable = std::array<Routine, max_channels * choices * choices>;

struct Layout {
  int stream_channels;
  uint32_t channels;
  uint32_t sample_bytes;
  Routine routine;
};

constexpr RoutineTable table_of(std::initializer_list<Layout> layouts) {
  // Combinations that are not listed stay null, which write_pcm tests for.
  RoutineTable table{};
  for (const Layout& layout : layouts) {
    table[slot_of(layout.stream_channels, layout.channels, layout.sample_bytes)] = layout.routine;
  }
  return table;
}

constexpr RoutineTable zflacd_tbl_fn_mux_pck = table_of({
    {1, as_stream, as_stream, zflacd_mux_1ch_to_pck},
    {1, as_stream, 2, zflacd_mux_1ch_pck_1ch16b},
    {1, 2, as_stream, zflacd_mux_1ch_to_pck_2ch},
    {1, 2, 2, zflacd_mux_1ch_pck_2ch16b},
    {2, as_stream, as_stream, zflacd_mux_2ch_to_pck},
    {2, as_stream, 2, zflacd_mux_2ch_to_pck2ch16b},
    {2, 2, as_stream, zflacd_mux_2ch_to_pck},
    {2, 2, 2, zflacd_mux_2ch_to_pck2ch16b},
    {6, as_stream, as_stream, zflacd_mux_6ch_to_pck6ch},
    {6, as_stream, 2, zflacd_mux_6ch_to_pck6ch16b},
    {6, 2, 2, zflacd_mux_6ch_to_pck2ch16b},
});

constexpr RoutineTable zflacd_tbl_fn_mux_unpck = table_of({
    {1, as_stream, as_stream, zflacd_mux_nch_to_unpck},
    {1, 1, as_stream, zflacd_mux_nch_to_unpck},
    {2, as_stream, as_stream, zflacd_mux_nch_to_unpck},
    {2, 2, as_stream, zflacd_mux_nch_to_unpck},
    {6, as_stream, as_stream, zflacd_mux_nch_to_unpck},
    {6, as_stream, 2, zflacd_mux_nch_to_unpck16b},
    {6, 2, as_stream, zflacd_mux_6ch_to_unpck2ch},
});

}  // namespace

bool is_known_layout(const zflacd_cfg& config) {
  // A value of 3 or more would make slot_of run into another combination's slot or past the table.
  return config.channels < choices && config.sample_bytes < choices;
}

void write_pcm(const DecodedBlock& block, const zflacd_cfg& config, zcmn_pcm_buf& pcm) {
  pcm.channels = config.channels == as_stream ? block.channels : config.channels;
  pcm.bits = config.sample_bytes == as_stream ? block.bits : 8 * config.sample_bytes;
  pcm.interleaved = config.interleaved != 0;

  const RoutineTable& table = pcm.interleaved ? zflacd_tbl_fn_mux_pck : zflacd_tbl_fn_mux_unpck;
  const Routine routine = table[slot_of(block.channels, config.channels, config.sample_bytes)];
  // The channels, bits and layout are set by now; only the counts, left as the caller had them,
  // show that nothing was written.
  if (!routine || !routine(block, pcm.data)) return;

  const int slots = pcm.interleaved ? 1 : pcm.channels;
  // A block of 4096 in stereo at 16 bits counts as 8192 samples and 16384 bytes in one slot when
  // interleaved, or as 4096 and 8192 in each of two slots when planar.
  const uint32_t samples = pcm.interleaved ? pcm.channels * block.size : block.size;
  std::fill_n(pcm.samples, slots, samples);
  // The width is rounded up to whole bytes, as interleave_at_own_width stores it: 20 bits take 3
  // bytes.
  std::fill_n(pcm.bytes, slots, samples * ((pcm.bits + 7) / 8));
}

}  // namespace vemo::flac
