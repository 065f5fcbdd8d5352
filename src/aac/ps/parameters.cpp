/*
 * Turns the delta-coded indices of a frame into absolute ones, one set per envelope, and settles
 * where the envelopes end. Coded envelopes advance `latest` in stream order, since time deltas
 * build on the set before, also across frames. `latest` stays in the resolution of the stream, and
 * a copy, spread to 34 bands where the header needs it, goes into the result.
 */
#include "aac/ps/parameters.h"

#include <utility>

#include "aac/sbr/qmf_matrix.h"

namespace vemo::aac::ps {
namespace {

using sbr::frame_slots;

// Turns the previous envelope's `values` into the next one's. Each value of a 10-band set is held twice.
template <typename Confine>
void add_deltas(const Deltas& deltas, int count, bool is_doubled, Confine confine, Indices& values) {
  // The old set is moved out because time deltas still read it while the new one is written. Bands
  // past the coded ones end at zero.
  const Indices previous = std::exchange(values, {});
  const int stride = is_doubled ? 2 : 1;
  // Without time coding a delta adds to the confined value of the band below, from 0 on: 3, -1, 2
  // give 3, 2, 4.
  int value = 0;
  for (int band = 0; band < count; ++band) {
    value = confine((deltas.is_time_coded ? previous[stride * band] : value) + deltas.values[band]);
    std::fill_n(&values[stride * band], stride, value);
  }
}

void zaacd_ps_delta_decode(const Mode& mode, const Deltas& deltas, int lowest, int highest, Indices& values) {
  const auto clamp = [&](int value) { return std::clamp(value, lowest, highest); };
  add_deltas(deltas, mode.count, mode.has_10_bands(), clamp, values);
}

// Phases are cyclic, so the sum wraps where the others clamp: 6 + 3 gives 1, and 0 - 1 gives 7.
void zaacd_ps_delta_decode_phase(const Mode& mode, const Deltas& deltas, Indices& values) {
  const auto wrap = [](int value) { return value & 7; };
  add_deltas(deltas, mode.phase_count, mode.has_10_bands(), wrap, values);
}

void advance(const Header& header, const CodedEnvelope& coded, Parameters& parameters) {
  const int max_iid = header.iid.is_alternative() ? max_fine_iid : max_default_iid;
  zaacd_ps_delta_decode(header.iid, coded.iid, -max_iid, max_iid, parameters.iid);
  zaacd_ps_delta_decode(header.icc, coded.icc, 0, max_icc, parameters.icc);
  zaacd_ps_delta_decode_phase(header.iid, coded.ipd, parameters.ipd);
  zaacd_ps_delta_decode_phase(header.iid, coded.opd, parameters.opd);
}

// Also needed when a frame codes no envelope: `latest` may then still hold values of a parameter
// that a new header has switched off.
void clear_disabled(const Header& header, Parameters& parameters) {
  if (!header.iid.is_enabled) parameters.iid = {};
  if (!header.icc.is_enabled) parameters.icc = {};
  if (!header.has_phases) parameters.ipd = parameters.opd = {};
}

void zaacd_ps_map20to34(int count, Indices& values) {
  // Band 3 reads coarse band 2, which has been overwritten by then, hence the copy. The division
  // rounds towards zero: 3 and 4 give 3, -3 and -4 give -3.
  const Indices coarse = values;
  for (int band = 0; band < count; ++band) {
    values[band] = (coarse[sources_of_34[band][0]] + coarse[sources_of_34[band][1]]) / 2;
  }
}

Parameters in_header_bands(const Header& header, Parameters parameters) {
  if (!header.has_34_bands) return parameters;
  if (!header.iid.has_34_bands()) {
    zaacd_ps_map20to34(max_bands, parameters.iid);
    zaacd_ps_map20to34(max_phase_bands, parameters.ipd);
    zaacd_ps_map20to34(max_phase_bands, parameters.opd);
  }
  if (!header.icc.has_34_bands()) zaacd_ps_map20to34(max_bands, parameters.icc);
  return parameters;
}

}  // namespace

Envelopes resolve_envelopes(const Header& header, const zaacd_ps_frame& frame, Parameters& latest) {
  Envelopes envelopes{};
  const auto append = [&](int end) {
    clear_disabled(header, latest);
    envelopes.parameters[envelopes.count] = in_header_bands(header, latest);
    envelopes.ends[envelopes.count++] = end;
  };
  const int coded = frame.is_valid ? frame.envelope_count : 0;
  for (int i = 0; i < coded; ++i) {
    advance(header, frame.envelopes[i], latest);
    append(frame.has_variable_borders ? frame.envelopes[i].end : (i + 1) * frame_slots / coded);
  }
  // Variable borders may stop short of the frame's end. The last parameters then hold in one more
  // envelope, for which the arrays have a spare entry.
  if (coded == 0 || envelopes.ends[coded - 1] < frame_slots) append(frame_slots);

  for (int i = 0, start = 0; i < envelopes.count; ++i) {
    // Leaves a slot for each envelope still to come, which also keeps the lower bound of the clamp
    // from passing the upper. Ends of 5, 5 and frame_slots become 5, 6 and frame_slots.
    const int following = envelopes.count - 1 - i;
    start = envelopes.ends[i] = std::clamp(envelopes.ends[i], start + 1, frame_slots - following);
  }
  return envelopes;
}

}  // namespace vemo::aac::ps
