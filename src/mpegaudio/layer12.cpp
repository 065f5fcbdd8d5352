#include "mpegaudio/layer12.h"

#include <array>

#include "common/bit_reader.h"
#include "common/table_math.h"

namespace vemo::mpegaudio {
namespace {

constexpr int part_slots = 12;  // which share a scale factor; layer I has one such part, layer II three
constexpr int max_parts = 3;

// Quantisation classes. Those from 2 to 16 are plain codes of that many bits; the others hold three samples.
enum : uint8_t { silent = 0, first_class = 2, grouped3 = 17, grouped5, grouped9, class_count };

constexpr int levels_of(int quantiser) {
  return quantiser < grouped3 ? (1 << quantiser) - 1 : (2 << (quantiser - grouped3)) + 1;
}

// 2 / levels x 2^(-k/3) in Q31, for each class and k from 0 to 2.
constexpr auto step_factors = table_math::make_table<3 * (class_count - first_class)>([](int i) {
  return table_math::to_fixed(2.0 / levels_of(first_class + i / 3) * table_math::exp2(-(i % 3) / 3.0), 31);
});

// The size of one quantisation step under a scale factor.
class Step {
 public:
  Step() = default;
  Step(int quantiser, uint32_t scale_index)
      : factor_(step_factors[3 * (quantiser - first_class) + scale_index % 3]), shift_(scale_index / 3 + 3) {}

  // In Q27.
  int32_t times(int32_t value) const { return static_cast<int32_t>(mul_wide(value, factor_) >> shift_); }

 private:
  int32_t factor_;
  uint32_t shift_;
};

// How the subbands of a frame are coded. From `bound` on, the channels share their allocation and their
// codes.
struct Allocation {
  Allocation(MpegHeader header, int subband_limit) : channels(header.channels()), limit(subband_limit) {
    const bool is_joint = header.mode() == MpegHeader::Mode::joint_stereo;
    bound = is_joint ? 4 * (header.mode_extension() + 1) : limit;
  }

  // Calls `visit(subband, channel)` in the order of the stream.
  VEMO_INLINE void for_each(auto visit) const {
    for (int subband = 0; subband < limit; ++subband) {
      for (int channel = 0; channel < channels; ++channel) visit(subband, channel);
    }
  }

  bool is_shared(int subband, int channel) const { return channel > 0 && subband >= bound; }

  int channels;
  int limit;  // the subbands from here on are silent
  int bound;
  uint8_t quantiser[subbands][max_channels];
  Step steps[subbands][max_channels][max_parts];
};

// `read_class(subband)` reads one allocation.
void read_classes(Allocation& allocation, auto read_class) {
  allocation.for_each([&](int subband, int channel) {
    uint8_t* classes = allocation.quantiser[subband];
    classes[channel] = allocation.is_shared(subband, channel) ? classes[0] : read_class(subband);
  });
}

VEMO_INLINE int32_t read_plain(BitCursor& bits, int width) {
  return static_cast<int32_t>(bits.read(width)) - ((1 << (width - 1)) - 1);
}

// `read_codes(class)` reads the centred codes of a run of slots, which starts at `slot`.
VEMO_INLINE void read_samples(const Allocation& allocation, int slot, FrameSamples& samples,
                              auto read_codes) {
  decltype(read_codes(0)) codes{};
  allocation.for_each([&](int subband, int channel) {
    const int quantiser = allocation.quantiser[subband][channel];
    if (quantiser == silent) return;
    if (!allocation.is_shared(subband, channel)) codes = read_codes(quantiser);
    const Step step = allocation.steps[subband][channel][slot / part_slots];
    for (size_t i = 0; i < codes.size(); ++i) samples[channel][subband][slot + i] = step.times(codes[i]);
  });
}

// Layer II

// What the allocation codes of a run of subbands mean (ISO/IEC 11172-3, Table B.2; 13818-3, Table B.1).
struct AllocationRow {
  uint8_t end;  // of the run
  uint8_t bits;
  std::array<uint8_t, 16> classes;
};

constexpr AllocationRow table_ab[] = {
    {3, 4, {silent, grouped3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {11, 4, {silent, grouped3, grouped5, 3, grouped9, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}},
    {23, 3, {silent, grouped3, grouped5, 3, grouped9, 4, 5, 16}},
    {30, 2, {silent, grouped3, grouped5, 16}},
};
constexpr AllocationRow table_cd[] = {
    {2, 4, {silent, grouped3, grouped5, grouped9, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {12, 3, {silent, grouped3, grouped5, grouped9, 4, 5, 6, 7}},
};
constexpr AllocationRow table_mpeg2[] = {
    {4, 4, {silent, grouped3, grouped5, 3, grouped9, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    {11, 3, {silent, grouped3, grouped5, grouped9, 4, 5, 6, 7}},
    {30, 2, {silent, grouped3, grouped5, grouped9}},
};

struct AllocationTable {
  const AllocationRow* rows;
  int subband_limit;
};

// The standard ends at 192 kbit/s per channel. Encoders that go beyond keep the table of that rate.
AllocationTable allocation_table(MpegHeader header) {
  if (!header.is_mpeg1()) return {table_mpeg2, 30};
  const int channel_rate = header.bit_rate() / header.channels();
  if (channel_rate < 56) return {table_cd, header.sample_rate() == 32000 ? 12 : 8};
  return {table_ab, channel_rate <= 80 || header.sample_rate() == 48000 ? 27 : 30};
}

void read_scale_factors(BitCursor& bits, Allocation& allocation) {
  // By scfsi: which parts bring a scale factor of their own.
  static constexpr bool is_sent[4][max_parts] = {
      {true, true, true}, {true, false, true}, {true, false, false}, {true, true, false}};

  uint8_t scfsi[subbands][max_channels];
  allocation.for_each([&](int subband, int channel) {
    scfsi[subband][channel] = allocation.quantiser[subband][channel] == silent ? 0 : bits.read(2);
  });
  allocation.for_each([&](int subband, int channel) {
    const int quantiser = allocation.quantiser[subband][channel];
    if (quantiser == silent) return;
    Step* steps = allocation.steps[subband][channel];
    for (int part = 0; part < max_parts; ++part) {
      steps[part] = is_sent[scfsi[subband][channel]][part] ? Step(quantiser, bits.read(6)) : steps[part - 1];
    }
  });
}

using Triplet = std::array<int32_t, 3>;

template <uint32_t Levels>
VEMO_INLINE Triplet ungroup(uint32_t code) {
  const auto centred = [](uint32_t digit) { return static_cast<int32_t>(digit - Levels / 2); };
  return {centred(code % Levels), centred(code / Levels % Levels), centred(code / (Levels * Levels))};
}

VEMO_INLINE Triplet zmp123d_l2_samples(BitCursor& bits, int quantiser) {
  switch (quantiser) {
    case grouped3: return ungroup<3>(bits.read(5));
    case grouped5: return ungroup<5>(bits.read(7));
    case grouped9: return ungroup<9>(bits.read(10));
    default: return {read_plain(bits, quantiser), read_plain(bits, quantiser), read_plain(bits, quantiser)};
  }
}

}  // namespace

Outcome zmp123d_vld_adata_l1(MpegHeader header, Bytes body, FrameSamples& samples) {
  BitCursor bits(body);
  Allocation allocation(header, subbands);
  read_classes(allocation, [&](int) {
    const uint32_t code = bits.read(4);
    return static_cast<uint8_t>(code == 0 ? 0 : code + 1);
  });
  allocation.for_each([&](int subband, int channel) {
    const int quantiser = allocation.quantiser[subband][channel];
    if (quantiser != silent) allocation.steps[subband][channel][0] = Step(quantiser, bits.read(6));
  });

  samples = {};
  for (int slot = 0; slot < part_slots; ++slot) {
    read_samples(allocation, slot, samples, [&](int width) { return std::array{read_plain(bits, width)}; });
  }
  return bits.overrun() ? Outcome::overrun : Outcome::decoded;
}

Outcome zmp123d_vld_adata_l2(MpegHeader header, Bytes body, FrameSamples& samples) {
  BitCursor bits(body);
  const AllocationTable table = allocation_table(header);
  Allocation allocation(header, table.subband_limit);
  const AllocationRow* row = table.rows;
  read_classes(allocation, [&](int subband) {
    if (subband == row->end) ++row;
    return row->classes[bits.read(row->bits)];
  });
  read_scale_factors(bits, allocation);

  samples = {};
  for (int slot = 0; slot < max_slots; slot += 3) {
    read_samples(allocation, slot, samples,
                 [&](int quantiser) { return zmp123d_l2_samples(bits, quantiser); });
  }
  return bits.overrun() ? Outcome::overrun : Outcome::decoded;
}

}  // namespace vemo::mpegaudio
