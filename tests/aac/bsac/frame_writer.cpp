/*
 * Turns the description of a frame into BSAC bytes, and keeps a record of which part of each line
 * was really sent, for tests to compare with what a decoder gives. The header is written first and
 * read back, as the layer plan is made from it. Each layer then adds to a bit budget, from which
 * an arithmetic coder pays for the coding band symbols, the band data and the bit planes from the
 * top down. Planes that find no room wait for later layers. The coder's number follows the header
 * at the very end.
 */
#include "aac/bsac/frame_writer.h"

#include <bit>
#include <cstdlib>

#include "aac/bsac/layer_plan.h"
#include "aac/decoder/channel_stream.h"
#include "support/bsac_tables.h"

namespace vemo::test {
namespace {

using namespace aac;
using bsac::Layer;

constexpr const bsac::Tables& tables = stand_in_bsac_tables;

// Zero has width 0, so a coding band of zeros has no planes.
int width_of(uint32_t value) { return static_cast<int>(std::bit_width(value)); }

// Keeps the lower end of the current interval as a long binary number and its width in range_.
// Probabilities are in units of 1/16384. The budget is charged as soon as an interval narrows,
// although the new digits are appended only with the next symbol.
class ArithmeticEncoder {
 public:
  int budget = 0;

  void put(uint32_t low, uint32_t high) {
    low_.resize(low_.size() + pending_);
    // The range is first brought back to 30 bits. From the start, two put_bit(8192, ...) leave
    // 2^29 and then 2^28: the first costs nothing, the second one bit.
    const uint32_t unit = range_ << pending_ >> 14;
    add(unit * low);
    range_ = unit * (high - low);
    pending_ = std::max(30 - width_of(range_), 0);
    budget -= pending_;
  }
  // Models hold falling lower bounds, so symbol 0 is at the top: in {11469, 0} it has 11469 to
  // 16384, and symbol 1 has 0 to 11469. Equal neighbours would bring the range to 0.
  void put_symbol(bsac::Model model, int symbol) { put(model[symbol], symbol ? model[symbol - 1] : 16384); }
  void put_uniform(int count, int symbol) {
    // Symbol 70 of 512 gets 32 * 441 to 32 * 442. The count has to divide 16384 for the parts to
    // fill the whole.
    put(16384 / count * (count - 1 - symbol), 16384 / count * (count - symbol));
  }
  void put_bit(uint32_t zero_probability, bool bit) {
    // The other way round from put_symbol: here zero has the lower part.
    put(bit ? zero_probability : 0, bit ? 16384 : zero_probability);
  }

  void finish(BitBuilder& bits) {
    // The middle of the last interval stays inside it whatever bits follow the frame.
    add(range_ / 2);
    for (const uint8_t bit : low_) bits.flag(bit);
  }

 private:
  void add(uint32_t value) {
    // value carries both the rest of the addend and the carry: 011 plus 1 gives 0, 0 and 1 from
    // the right, so 100. Intervals are nested in the first one, so no carry leaves the front.
    for (size_t i = low_.size(); value != 0; value /= 2) {
      value += low_[--i];
      low_[i] = value % 2;
    }
  }

  std::vector<uint8_t> low_;  // a big number, one bit in each
  uint32_t range_ = 1;
  int pending_ = 30;
};

// Good for one frame, since coder, progress and result all accumulate. The frame is held by
// reference and must outlive it.
class FrameWriter {
 public:
  explicit FrameWriter(const BsacFrame& frame) : frame_(frame), layout_(frame.layout()) {}

  WrittenFrame write() {
    BitBuilder bits = header();
    result_.header_size = bits.bytes().size();
    BitCursor cursor(bits.bytes());
    const auto plan =
        plan_layers(tables, bsac::read_header(cursor, zaacd_rate_to_sfi(frame_.sample_rate), frame_.channels),
                    layout_, static_cast<int>(bits.size()));
    std::array<int, short_windows> ends = {};
    for (int i = 0; i < std::min(plan.count, plan.base_count + 48); ++i) {
      const Layer& layer = plan.layers[i];
      const bool is_base = i < plan.base_count;
      // Added, not assigned: what a layer leaves over, or has overdrawn, passes to the next.
      coder_.budget += layer.budget;
      put_coding_bands(layer);
      put_bands(layer, is_base ? frame_.base_scf_model : frame_.enh_scf_model);
      // Base layers stop above the lowest planes: with base_snf = 1, plane 2 is the last one here.
      put_planes({{layer.group, layer.lines.first, layer.lines.end}}, is_base ? frame_.base_snf + 1 : 1);
      std::vector<Stretch> earlier;
      for (int group = 0; group < layout_.group_count; ++group) earlier.push_back({group, 0, ends[group]});
      // What is left of the budget goes to lines of earlier layers. ends is updated only
      // afterwards, so this layer's own lines wait for the next one.
      put_planes(earlier, 1);
      ends[layer.group] = layer.lines.end;
    }
    coder_.finish(bits);
    result_.bytes = bits.bytes();
    return result_;
  }

 private:
  struct Stretch {
    int group;
    int first;
    int end;
  };

  BitBuilder header() const {
    BitBuilder bits;
    bits.put(frame_.frame_length, 11)
        .put(0, 4)
        .flag(frame_.is_segmented)
        .put(frame_.top_layer, 6)
        .put(frame_.base_snf, 2);
    for (int i = 0; i < frame_.channels; ++i) bits.put(frame_.max_scalefactor, 8);
    bits.put(frame_.base_band, 5);
    for (int i = 0; i < frame_.channels; ++i) {
      bits.put(frame_.cband_si_type, 5).put(frame_.base_scf_model, 3).put(frame_.enh_scf_model, 3).put(1, 4);
    }
    bits.put(0, 1)
        .put(static_cast<int>(frame_.sequence), 2)
        .put(0, 1)
        .put(frame_.max_sfb, layout_.is_short() ? 4 : 6);
    if (layout_.is_short()) bits.put(frame_.grouping, 7);
    bits.flag(frame_.pns_start_sfb.has_value());
    if (frame_.pns_start_sfb) bits.put(*frame_.pns_start_sfb, 6);
    if (frame_.channels == 2) bits.put(frame_.ms_mask, 2);
    for (int i = 0; i < frame_.channels; ++i) {
      bits.flag(frame_.tns != nullptr);
      if (frame_.tns) frame_.tns(bits);
      bits.flag(true);
    }
    return bits.align();
  }

  // Where a line of a group lies in window order.
  int place_of(int group, int line) const {
    int window = line / 4 % layout_.group_length[group];
    for (int earlier = 0; earlier < group; ++earlier) window += layout_.group_length[earlier];
    return short_length * window + line / 4 / layout_.group_length[group] * 4 + line % 4;
  }

  uint32_t magnitude(int channel, int group, int line) const {
    return std::abs(frame_.lines[channel][place_of(group, line)]);
  }

  int top_plane(int channel, int group, int line) const {
    uint32_t all = 0;
    for (int i = 0; i < 32; ++i) all |= magnitude(channel, group, line / 32 * 32 + i);
    return width_of(all);
  }

  // Up to 7 planes there are two values to choose from.
  static int cband_si(int planes, int line) {
    // Three planes give 6 in an even coding band and 5 in an odd one, 8 planes give 15. The
    // maximum is for no planes in an odd band, which would give -1.
    return planes > 7 ? planes + 7 : std::max(2 * planes - line / 32 % 2, 0);
  }

  void put_coding_bands(const Layer& layer) {
    const bsac::Model model = tables.cband_si_models[layer.lines.first < 32 ? 7 : frame_.cband_si_model];
    for (int channel = 0; channel < frame_.channels; ++channel) {
      for (int line = layer.lines.first; line < layer.lines.end; ++line) {
        Progress& progress = progress_[channel][place_of(layer.group, line)];
        // Must precede put_planes, which passes over lines whose plane is still 0.
        progress.top = progress.plane = top_plane(channel, layer.group, line);
        if (line % 32 == 0) coder_.put_symbol(model, cband_si(progress.top, line));
      }
    }
  }

  void put_modes(const BsacBand& band, int number) {
    if (frame_.ms_mask == 1) coder_.put_symbol(std::array<uint16_t, 2>{11469, 0}, band.stereo);
    if (frame_.ms_mask == 3) coder_.put_symbol(std::array<uint16_t, 4>{13926, 4096, 1638, 0}, band.stereo);
    // Without a start band, 64 is above any number that six bits can hold.
    if (frame_.ms_mask % 3 != 0 || number < frame_.pns_start_sfb.value_or(64)) return;
    for (int channel = 0; channel < frame_.channels; ++channel) coder_.put_uniform(2, band.is_noise[channel]);
    if (band.stereo == 3 && band.is_noise[0] && band.is_noise[1]) coder_.put_uniform(4, band.noise_mode);
  }

  void put_bands(const Layer& layer, int model) {
    for (int channel = 0; channel < frame_.channels; ++channel) {
      for (int number = layer.bands.first, noise_bands = 0; number < layer.bands.end; ++number) {
        const BsacBand& band = frame_.bands[band_entry(layer.group, number)];
        if (channel == 0) put_modes(band, number);
        // Sent once for each channel in a layer, just before its first noise band's difference.
        if (band.is_noise[channel] && noise_bands++ == 0) coder_.put_uniform(512, frame_.noise_energy);
        if (model != 0) coder_.put_symbol(tables.scale_factor_models[model - 1], band.difference[channel]);
      }
    }
  }

  // The decoder builds its contexts up bit by bit; here they are read off the source.
  uint32_t zero_probability(int channel, int group, int line, int plane, int top) const {
    const auto& bases = tables.bases[cband_si(top, line)];
    // Planes count from 1, so value >> plane is what was sent before this one: for 11 and plane 2
    // that is 2.
    if (const uint32_t above = magnitude(channel, group, line) >> plane) {
      return tables.probabilities[bases[std::min(3 + top - plane, 7)] + std::min(above - 1, 15U)];
    }
    uint32_t significant = 0, current = 0;
    for (int neighbour = line / 4 * 4; neighbour < line / 4 * 4 + 4; ++neighbour) {
      const uint32_t value = magnitude(channel, group, neighbour);
      significant = 2 * significant + (value >> plane != 0);
      if (neighbour < line) current = 2 * current + (value >> (plane - 1) & 1);
    }
    return tables.probabilities[bases[std::min(top - plane, 3)] +
                                tables.context_offsets[current + 8 * (line % 4) + 32 * significant]];
  }

  void put_line(int channel, int group, int line, int plane) {
    const int place = place_of(group, line);
    Progress& progress = progress_[channel][place];
    if (progress.plane != plane || coder_.budget < 1) return;
    const int32_t value = frame_.lines[channel][place];
    const int32_t top_bits = std::abs(value) >> (plane - 1);
    int32_t& sent = result_.sent[channel][place];
    // The leading one went out earlier without its sign, so only the sign is due.
    if (top_bits == 1 && sent != 0) {
      ++result_.late_signs;
    } else {
      coder_.put_bit(zero_probability(channel, group, line, plane, progress.top), top_bits & 1);
    }
    sent = top_bits << (plane - 1);
    // Leaves progress.plane as it is, so that a later pass returns to this plane and finds sent
    // already set.
    if (top_bits == 1 && coder_.budget < 1) return;
    if (top_bits == 1) coder_.put_bit(8192, value < 0);
    if (value < 0) sent = -sent;
    --progress.plane;
  }

  // Finishes a plane in all stretches before the next lower one.
  void put_planes(const std::vector<Stretch>& stretches, int lowest) {
    for (int plane = 15; plane >= lowest; --plane) {
      for (const auto& [group, first, end] : stretches) {
        for (int line = first; line < end && coder_.budget > 0; ++line) {
          for (int channel = 0; channel < frame_.channels; ++channel) put_line(channel, group, line, plane);
        }
      }
    }
  }

  struct Progress {
    int top;
    int plane;
  };

  const BsacFrame& frame_;
  WindowLayout layout_;
  ArithmeticEncoder coder_;
  std::array<std::array<Progress, frame_length>, 2> progress_ = {};
  WrittenFrame result_;
};

}  // namespace

WindowLayout BsacFrame::layout() const {
  // Also usable while max_sfb is still 0, to learn how many bands the rate and sequence have.
  WindowLayout layout = {sequence, WindowShape::sine, static_cast<uint8_t>(max_sfb),
                         static_cast<uint8_t>(grouping)};
  zaacd_window_grouping(zaacd_rate_to_sfi(sample_rate), layout);
  return layout;
}

WrittenFrame write_bsac(const BsacFrame& frame) { return FrameWriter(frame).write(); }

}  // namespace vemo::test
