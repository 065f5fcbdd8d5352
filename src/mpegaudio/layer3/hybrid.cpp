/*
 * Turns a granule's spectral lines into 18 time slots for each subband, with less work for the
 * silent ones. Pure long blocks go to the vector kernel, the others through one subband at a time.
 * The overlap and the previous line count carry over between calls, so each channel needs a filter
 * of its own and its granules in order.
 */
#include "mpegaudio/layer3/hybrid.h"

#include <algorithm>
#include <utility>

#include "mpegaudio/kernels.h"
#include "mpegaudio/layer3/reorder.h"
#include "mpegaudio/signal.h"

namespace vemo::mpegaudio {
namespace {

// Short blocks have no butterflies; a mixed one has them between its long subbands.
void zmp123d_ar(const GranuleInfo& granule, Lines& lines, int sounding_subbands) {
  // A pure short block gives -1 boundaries, hence none, and a mixed one at most 1. With three
  // sounding subbands a long block gets boundaries 1 to 3, the last of which spills into the
  // fourth subband.
  const int long_subbands = granule.is_short() ? granule.long_subbands() : subbands;
  kernel::zmp123d_alias_reduction(lines, std::min(long_subbands - 1, sounding_subbands));
}

void imdct36_of_one(const int32_t* lines, int subband, BlockType type, Overlap& overlap, int32_t* slots) {
  std::array<ScalarSignal, subband_lines> values;
  for (int i = 0; i < subband_lines; ++i) values[i] = {lines[i]};
  imdct36(values, imdct_window(type), subband % lanes, overlap, subband);
  for (int i = 0; i < subband_lines; ++i) slots[i] = values[i].value;
}

}  // namespace

void HybridFilter::run(const GranuleInfo& granule, Spectrum& spectrum, ChannelSamples& samples,
                       int first_slot) {
  if (granule.is_short()) zmp123d_ro(*granule.bands, spectrum);
  // A subband that is silent now may still have overlap from the granule before, so the larger
  // count decides.
  const int lines = std::max(spectrum.nonzero_count, previous_nonzero_count_);
  previous_nonzero_count_ = spectrum.nonzero_count;
  const int sounding_subbands = (lines + subband_lines - 1) / subband_lines;
  zmp123d_ar(granule, spectrum.lines, sounding_subbands);

  // The butterflies reach into one subband more.
  const int wanted = std::min(sounding_subbands + 1, subbands);
  // The remaining subbands have only their saved overlap to put out. Leaving 0 in its place keeps
  // it from sounding again in the next granule.
  for (int subband = zmp123d_imdct(granule, spectrum.lines, wanted, samples, first_slot); subband < subbands;
       ++subband) {
    for (int i = 0; i < subband_lines; ++i)
      samples[subband][first_slot + i] = std::exchange(overlap_[i][subband], 0);
  }
}

int HybridFilter::zmp123d_imdct(const GranuleInfo& granule, const Lines& lines, int count,
                                ChannelSamples& samples, int first_slot) {
  if (!granule.is_short() && !granule.mixed_block_flag) {
    // The kernel writes whole vectors, and the rounded count tells run() where to go on.
    count = whole_lanes(count);
    kernel::zmp123d_imdct36(lines, count, imdct_window(granule.block_type), overlap_, samples, first_slot);
    return count;
  }
  for (int subband = 0; subband < count; ++subband) {
    const BlockType type = subband < granule.long_subbands() ? BlockType::normal : granule.block_type;
    const int32_t* own_lines = &lines[subband * subband_lines];
    int32_t* slots = &samples[subband][first_slot];
    if (type == BlockType::three_short) {
      zmp123d_imdct12(own_lines, subband, overlap_, slots);
    } else {
      imdct36_of_one(own_lines, subband, type, overlap_, slots);
    }
  }
  return count;
}

}  // namespace vemo::mpegaudio
