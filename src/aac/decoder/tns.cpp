/*
 * Runs the TNS filters of a frame over its spectrum, either to undo the shaping or to apply it.
 * filter_frame walks the windows and turns each filter's length in bands into a range of lines;
 * filter_lines gets the direct-form coefficients from zaacd_tns_coef and filters that range in
 * place. Both directions share this path and differ only in the Filtering argument. The filter's
 * memory starts from zero for each range.
 */
#include "aac/decoder/tns.h"

#include <algorithm>
#include <span>

#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::aac {
namespace {

constexpr int coefficient_bits = 25;
constexpr int guard_bits = 5;  // the filter's state has these below the lines' own

// By the signed index plus 8.
constexpr auto reflection_table(int resolution) {
  return table_math::make_table<16>([=](int entry) {
    const int index = entry - 8;
    const double steps = (1 << resolution) + (index < 0 ? 1 : -1);
    return static_cast<int32_t>(
        table_math::floor(table_math::sin_pi(index / steps) * (1 << coefficient_bits)));
  });
}

constexpr std::array reflection_tables = {reflection_table(3), reflection_table(4)};

// all_pole feeds back its own past outputs, all_zero its past inputs. With the same coefficients
// and opposite signs, one reverses the other apart from rounding.
enum class Filtering : uint8_t { all_pole, all_zero };

template <Filtering Kind>
VEMO_CLONED void filter_lines(const TnsFilter& filter, int32_t* lines, int count) {
  const TnsCoefficients a = zaacd_tns_coef(filter);
  const int order = filter.order;
  std::array<int32_t, TnsFilter::max_order + frame_length> history;
  // The zeros stand for the lines before the first, so state[-j] is valid from the start.
  int32_t* state = std::fill_n(history.data(), order, 0);
  for (int i = 0; i < count; ++i, ++state) {
    int32_t& line = lines[filter.downward ? count - 1 - i : i];
    const int32_t input = line << guard_bits;
    // The oldest value first: only the last product has to wait for the previous line.
    int32_t sum = 0;
    for (int j = order; j > 0; --j) sum = wrap_add(sum, mul_shift<coefficient_bits>(state[-j], a[j]));
    const int32_t output = Kind == Filtering::all_pole ? wrap_sub(input, sum) : wrap_add(input, sum);
    *state = Kind == Filtering::all_pole ? output : input;
    line = output >> guard_bits;
  }
}

template <Filtering Kind>
void filter_frame(const zaacd_stream_rec& stream, int32_t* spectrum) {
  if (!stream.tns.present) return;
  const BandTable& bands = stream.layout.bands;
  const int limit = std::min(bands.tns_max_bands, stream.layout.max_sfb);
  for (const TnsData::Window& window : std::span(stream.tns.windows).first(stream.layout.window_count)) {
    // Filters go from the top band downwards. band stays unclamped because lengths count from
    // bands.count even above limit: with 49 bands, a limit of 40 and a length of 20, the first
    // filter covers bands 29 to 39.
    int band = bands.count;
    for (const TnsFilter& filter : std::span(window.filters).first(window.filter_count)) {
      const int end = bands.offsets[std::min(band, limit)];
      band = std::max(band - filter.length, 0);
      const int start = bands.offsets[std::min(band, limit)];
      if (filter.order > 0 && end > start) filter_lines<Kind>(filter, spectrum + start, end - start);
    }
    spectrum += short_length;
  }
}

}  // namespace

TnsCoefficients zaacd_tns_coef(const TnsFilter& filter) {
  TnsCoefficients a = {1 << coefficient_bits};
  for (int m = 1; m <= filter.order; ++m) {
    // compressed narrows the index but not the choice of table: at resolution 4, a 3-bit 5 becomes
    // -3 and reads entry 5 of the second table.
    const int index = sign_extend(filter.indexes[m - 1], filter.resolution - filter.compressed);
    const int32_t reflection = reflection_tables[filter.resolution - 3][index + 8];
    // Going to order m mixes a[i] with a[m - i], and both must be values of order m - 1, hence the
    // copy.
    const TnsCoefficients previous = a;
    for (int i = 1; i < m; ++i)
      a[i] = wrap_add(a[i], mul_shift<coefficient_bits>(previous[m - i], reflection));
    a[m] = reflection;
  }
  return a;
}

void zaacd_tns_decode_frame(const zaacd_stream_rec& stream, int32_t* spectrum) {
  filter_frame<Filtering::all_pole>(stream, spectrum);
}

void zaacd_tns_encode_frame(const zaacd_stream_rec& stream, int32_t* spectrum) {
  filter_frame<Filtering::all_zero>(stream, spectrum);
}

}  // namespace vemo::aac
