#include "wma/frequency_ext/streams.h"

#include <random>

#include "wma/stand_in/frequency_ext.h"

namespace vemo::test {
namespace {

constexpr uint32_t version_1 = 0x8000;
constexpr uint32_t version_2 = 0x2000;
constexpr uint32_t version_3 = 0x4000;
constexpr uint32_t four_ring_tiles = 0x12;

// Strings together digits and symbols.
struct Script {
  Script& operator()(std::string_view digits) {
    bits.append(bits_of(digits));
    return *this;
  }
  Script& operator()(const PrefixCode& code, std::initializer_list<int> symbols, int zero = 0) {
    for (const int symbol : symbols) code.put(bits, symbol + zero);
    return *this;
  }

  BitBuilder bits;
};

// Version 1: 227 steps of 0.3516 dB, and a change of 4 * n + 2 steps.
constexpr int v1_80_db = 98;
constexpr int v1_change = 54;

}  // namespace

BitBuilder bits_of(std::string_view digits) {
  BitBuilder bits;
  for (const char digit : digits) bits.put(digit == '1', digit == '0' || digit == '1');
  return bits;
}

Levels fex_core_levels() {
  Levels levels(fex_core_end);
  std::mt19937 random(1);
  for (int32_t& level : levels) level = static_cast<int>(random() % 9) + 1;
  for (int32_t& level : levels) level *= random() % 2 ? 1 : -1;
  std::fill(&levels[fex_hole_start], &levels[fex_hole_end], 0);
  return levels;
}

WmaStream FexStream::written(int frames) const {
  const ProSubframe subframe = {
      .channels = std::vector<ProChannel>(channels, {fex_core_levels()}), .quant_idx = 80, .plus = plus};
  return pro_stream(pro_descriptor(channels, 16, adv_opts), std::vector<ProFrame>(frames, {{subframe}}));
}

// Four bands of 91 bins from the core's end.
FexStream v1_bands_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("present 01, cut-off 00111, bins 0 0, whole 0, flags 111, hash 1, threshold 00, kind 00, predict 10");
  s("from the core's end 1 0, flat 10 0011");
  s(c.v1_abs, {v1_80_db})("copy 00, range 00, linear 10, plus 0, vector 0000");
  s(c.v1_delta, {2}, v1_change)("noise 1, linear 10, plus 0, vector 0000");
  s(c.v1_delta, {-1}, v1_change)("copy 00, root 0, minus 1, as predicted 0");
  s(c.v1_delta, {-1}, v1_change)("peaks and noise 01, plus 0, as predicted 0")(c.v1_delta, {-15}, v1_change);
  return {1, version_1, s.bits};
}

// Each half has one band of noise from bin 100 of its own, which begins among the core's coefficients.
FexStream v1_halves_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("present 01, cut-off 00111, bins 0 0, halves 1, flags 000, kind 00, predict 00");
  s("from the middle of the core 0 100, holes 01, flat 10 0000");
  s(c.v1_abs, {v1_80_db})("noise 1 0000")(c.v1_delta, {-1}, v1_change)("noise 1 1000");
  return {1, version_1, s.bits};
}

// Bands of 65, 66, 131 and 132 bins, in pairs: a reversed copy and noise. The second channel is 6 dB lower.
FexStream v2_shared_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("header 1 0 1, basic 0 0 00 00 0 1 00, cut-off 11 11 11 11 01, layout 0 0, from the core's end 1 0");
  s("fine scales 0, vectors 000, flags 0001, no other tools 0 0 0");
  s("no update 0, shared 1, to the top, reverse 1, four bands in two 0000");
  s("absolute 1 1010000")(c.sc1_delta, {3, -5, 0}, 32)("copy 0 0000 reversed 1, noise 1 0000 0");
  s("predicted 1, offset 1 0101 1")(c.sc1_pred, {0, 0, 0, 0}, 16);
  return {2, version_2, s.bits};
}

// Of four bands of 152 bins from bin 185, the two that begin within the core have noise, a step below its
// level.
FexStream v2_core_range_stream() {
  Script s;
  s("header 1 0 1, basic 0 0 00 00 0 1 00, cut-off 11 11 11 11 01, layout 0 1, start 0 010 0, holes 01");
  s("coarse scales 1, vectors 000, flags 0000, no other tools 0 0 0");
  s("no update 0, the top is left 1, flat 10 0011");
  s("from the base level 0")(fex_codes().rl_a, {1})("minus 1, noise 1 0000, noise 1 0000");
  return {1, version_2, s.bits};
}

// Two bands of noise in the hole, and one of 115 bins with only the peaks of a squared copy.
FexStream v3_holes_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("header 1 0 0 1, vectors 000, preset 10 00, 1 00 00 00, 0 0, coarse scales 1, 0, flat 1 10 0010");
  s("start 000 0, cut-off 111 11 11 11 00 1 01, peaks alone 1, 1, holes 000 011 1, all of them 11, 0");
  s.bits.put(0, 21);
  s("no other tools 0 0 0, no update 0");
  // 78, 75 and 81 dB.
  s("absolute 1 11010")(c.rl_a, {13 + 1})("minus 1, plus 0");
  s("noise 1 10 0 0000 0, noise 1 10 0 1000 0, peaks 01 square 11 0 0000 0");
  return {1, version_3, s.bits};
}

// Of each pass's four tiles, all but the second have 80 dB of noise from 6 kHz, and lose 6 dB below 3 kHz.
FexStream v2_ring_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("header 1 0 0, ring 0 1, basic 0 00 00 0 1 00, cut-off 11 11 11 01, flat 0 1 10 0000");
  s("one band below 1 0 000, up to 011 0, fine 0, start 110 0, fine 0, vectors 000, flags 0000, tiling 0, 0");
  s("listed 1 11 1011, no update 0 0");
  s("plain 111")(c.sc1_tile, {-6, -6, -6}, 16);
  s("absolute 1 1010000, then from the tile before 1 1")(c.sc1_set, {0, 0}, 16);
  s("for all tiles 0, noise 1 0000");
  return {1, version_2 | four_ring_tiles, s.bits};
}

// Two bands of noise from 6 kHz. Over the four tiles of a pass, one falls from 81 dB to 72; the other rises
// to 90.
FexStream v3_ring_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("header 1 0 0 0, ring 0 1, vectors 000, flags 0 0000, 1 00 00 00, 0 0, coarse 1, 0, flat 1 10 0001");
  s("start 110 0, cut-off 111 11 00 0, 0, none below 0 0 000 0 0");
  s.bits.put(0, 21);
  s("tiling 0, 0, every tile 1 01, no bands below 0, no update 0");
  s("absolute 1 11011, interpolated 11 11, from the tile before 0");
  // The four markers are a run whose level lies past the end, and is the first sign: minus.
  s(c.rl_a, {0})(c.rl_b, {30, 30})(c.rl_c, {25 + 4})("plus 0");
  s("for two tiles 1 001, noise 1 0000 1 1000, for the rest 0, noise 1 0100 1 1100");
  return {1, version_3 | four_ring_tiles, s.bits};
}

// All tiles of a pass are brought to 78 dB below 3 kHz; only the first two are extended, at 81 dB.
FexStream v3_ring_levels_stream() {
  const FexCodes& c = fex_codes();
  Script s;
  s("header 1 0 0 0, ring 0 1, vectors 000, flags 0 0000, 1 00 00 00, 0 0, coarse 1, 0, flat 1 10 0001");
  s("start 110 0, cut-off 111 11 00 0, 0, one band below 0 1 000, up to 111 11 11 11 11 00 0, coarse 1");
  s.bits.put(0, 21);
  s("tiling 0, 0, the first two tiles 1 10 1 01, bands below in all 1 00, no update 0");
  s("absolute 0 11010, 0 11010, 0 11010, 0 11010");
  s("absolute 1 11011, from the tile before 0")(c.rl_a, {0})(c.rl_b, {0, 0});
  s("for all tiles 0, noise 1 0000 1 1000");
  return {1, version_3 | four_ring_tiles, s.bits};
}

}  // namespace vemo::test
