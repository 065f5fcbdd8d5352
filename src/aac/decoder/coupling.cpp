/*
 * Parses a coupling element and later adds its channel, weighted by lists of gains, to the
 * channels it names. read_coupling_element() leaves targets, point and gains in the record;
 * zaacd_mix_cc() walks the targets in the same order, so it must count lists exactly as
 * read_targets() does. Before the filter bank spectra are added band by band; behind it one gain
 * serves the whole time signal. Gains are Q10, so 1024 leaves the signal as it is.
 */
#include "aac/decoder/coupling.h"

#include <span>

#include "aac/decoder/spectral_data.h"
#include "common/fixed_point.h"
#include "common/table_math.h"
#include "vemo/aac.h"

namespace vemo::aac {
namespace {

constexpr int gain_bits = zaacd_cce_rec::gain_fraction_bits;

// 2^(k/8), Q29.
constexpr auto eighth_powers =
    table_math::make_table<9>([](int k) { return table_math::to_fixed(table_math::exp2(k / 8.0), 29); });

struct GainCoding {
  bool is_signed;  // the lowest bit of a gain is its sign
  int scale;
};

// Returns the number of gain lists.
int read_targets(BitCursor& bits, zaacd_cce_rec& element) {
  element.target_count = bits.read(3) + 1;
  int lists = 0;
  for (zaacd_cce_rec::Target& target : std::span(element.targets).first(element.target_count)) {
    const bool is_pair = bits.flag();
    target.element = is_pair ? ElementId::cpe : ElementId::sce;
    target.tag = bits.read(4);
    // A single channel has no side flags in the stream and counts as left. A pair with neither
    // flag set shares one list between its channels, so it adds 1 to the count like a pair with
    // one flag.
    target.left = !is_pair || bits.flag();
    target.right = is_pair && bits.flag();
    lists += target.left && target.right ? 2 : 1;
  }
  return lists;
}

// Noise bands, intensity bands and the others each have a running sum of their own.
void read_band_gains(BitCursor& bits, const zaacd_stream_rec& stream, GainCoding coding,
                     PerBand<int32_t>& gains) {
  int spectral_sum = 0;
  int noise_sum = 0;
  int intensity_sum = 0;
  for (int group = 0; group < stream.layout.group_count; ++group) {
    for (int band = 0; band < stream.layout.max_sfb; ++band) {
      const int entry = band_entry(group, band);
      const uint8_t book = stream.codebooks[entry];
      int& sum = book == codebook::noise        ? noise_sum
                 : codebook::is_intensity(book) ? intensity_sum
                                                : spectral_sum;
      if (book != codebook::zero) sum += read_difference(bits);
      // A signed sum keeps its sign bit: 5 stands for 2 steps and a negative gain. A zero band
      // reads no bits and leaves the sums as they are for the bands after it.
      const int32_t gain = zaacd_cc_gain(coding.is_signed ? sum >> 1 : sum, coding.scale);
      gains[entry] = coding.is_signed && (sum & 1) ? -gain : gain;
    }
  }
}

void add_weighted(const int32_t* source, int32_t gain, int32_t* target, int count) {
  for (int i = 0; i < count; ++i) target[i] = wrap_add(target[i], mul_shift<gain_bits>(source[i], gain));
}

void couple(const zaacd_cce_rec& element, int list, Channel& target) {
  if (element.point != CouplingPoint::after_filter_bank) return zaacd_cc_add_bands(element, list, target);
  // An independent element has one gain for each list, repeated in every entry, so entry 0 will
  // do.
  add_weighted(element.channel.values.data(), element.gains[list][0], target.values.data(), frame_length);
}

}  // namespace

// Splits the exponent into octaves and eighths. With scale 1 a step is a quarter of an octave:
// gain 4 gives 1 octave and 0 eighths, and 2^30 shifted right by 21 is 512, a half. Gain -4 gives
// 2^29 << 1 >> 19 = 2048.
int32_t zaacd_cc_gain(int gain, int scale) {
  const int step_bits = 3 - scale;  // of the steps in an octave
  const int octaves = (gain > 0 ? gain : -gain) >> step_bits;
  const int eighths = ((gain > 0 ? gain : -gain) << scale) & 7;
  if (gain > 0) return shift_right(eighth_powers[8 - eighths], octaves + 30 - gain_bits);
  // Keeps the 64-bit shift below in range: with 30 octaves the product still stays under 2^60.
  if (octaves > 30) return INT32_MAX;
  return saturate<int32_t>(int64_t{eighth_powers[eighths]} << octaves >> (29 - gain_bits));
}

int read_coupling_element(BitCursor& bits, Purpose purpose, int rate_index, zaacd_cce_rec& element) {
  bits.skip(4);  // element_instance_tag
  const bool is_independent = bits.flag();
  const int lists = read_targets(bits, element);
  // Eight pairs can ask for 16 lists, so the count is checked before gains are stored by list
  // number.
  if (lists > zaacd_cce_rec::max_gain_lists) return ZAAC_MALFORMED;
  element.point = bits.flag() ? CouplingPoint::after_tns : CouplingPoint::before_tns;
  // The bit for the point is in the stream either way, so it is read first and then overruled.
  if (is_independent) element.point = CouplingPoint::after_filter_bank;
  // Braces fix the order of evaluation: the sign flag is read before the scale.
  const GainCoding coding = {bits.flag(), static_cast<int>(bits.read(2))};
  // Must precede the gains, whose number and kind depend on this channel's layout and codebooks.
  if (const int result = zaacd_ics(bits, purpose, rate_index, false, element.channel)) return result;

  element.gains[0].fill(1 << gain_bits);
  for (int list = 1; list < lists; ++list) {
    // An independent element has no such flag; reading one would displace all that follows.
    const bool has_common_gain = is_independent || bits.flag();
    if (has_common_gain) {
      element.gains[list].fill(zaacd_cc_gain(read_difference(bits), coding.scale));
    } else {
      read_band_gains(bits, element.channel.stream, coding, element.gains[list]);
    }
  }
  return ZAAC_OK;
}

void zaacd_cc_add_bands(const zaacd_cce_rec& element, int list, Channel& target) {
  const Channel& source = element.channel;
  for_each_band(source.stream.layout, [&](int entry, int first, int width) {
    if (source.stream.codebooks[entry] == codebook::zero) return;
    add_weighted(&source.values[first], element.gains[list][entry], &target.values[first], width);
  });
}

void zaacd_mix_cc(CouplingPoint point, const ElementMap& elements, RawBlock& block) {
  const zaacd_cce_rec& element = block.coupling;
  if (!block.has_coupling || element.point != point) return;
  int list = 0;
  for (const zaacd_cce_rec::Target& target : std::span(element.targets).first(element.target_count)) {
    const int slot = elements.find(target.element, target.tag);
    if (slot < 0) return;
    const bool shares_list = !target.left && !target.right;
    // The index stays put here, so that the right channel uses the same list and then steps past
    // it.
    if (shares_list) couple(element, list, block.claim(slot));
    if (target.left) couple(element, list++, block.claim(slot));
    if (target.right || shares_list) couple(element, list++, block.claim(slot + 1));
  }
}

}  // namespace vemo::aac
