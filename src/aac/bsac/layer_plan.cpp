/*
 * Works out from the header which lines, coding bands and scale-factor bands each layer adds, and
 * then divides the frame's bits among the layers. Planner appends the base layers, then the
 * enhancement layers, each carrying on from where the latest layer of its window group ended.
 * share_out_bits comes last, because the place of a layer depends on the side information of those
 * above it.
 */
#include "aac/bsac/layer_plan.h"

#include <algorithm>

namespace vemo::aac::bsac {
namespace {

using Plan = zaacd_bsac_layer_plan;

// The lines that an enhancement layer adds, by sampling-frequency index. Uneven steps are 12, 12 and 8.
constexpr int uneven_step = 8;
constexpr std::array<int, rate_count> line_steps = {64, 64, 64, uneven_step, uneven_step, 16,
                                                    16, 16, 32, 32,          32,          64};

// From 0 the uneven ends are 12, 24 and 32: 12 + 8 is no multiple of 32, so 12 is added again, but
// 24 + 8 is one.
int enhanced_end(int rate_index, int end) {
  const int step = line_steps[rate_index];
  return end + (step == uneven_step && (end + step) % coding_band_width != 0 ? 12 : step);
}

// Moves the width to an end that suits the steps of enhanced_end. For uneven steps a width of 12
// becomes 8 and one of 28 becomes 20; from 8 the steps then go on to 20 and 32. A narrow width can
// grow, as 4 becomes 8.
int short_base_width(const Header& header, int windows) {
  const int width = 4 * header.base_band * windows;
  if (sample_rates[header.rate_index] > 48000) return width;
  const int step = line_steps[header.rate_index];
  if (step != uneven_step) return width - width % step;
  const int odd_lines = width % coding_band_width;
  if (odd_lines == 0) return width;
  return width - odd_lines + (odd_lines < 16 ? 8 : 20);
}

class Planner {
 public:
  Planner(const Tables& tables, const Header& header, const WindowLayout& layout, Plan& plan)
      : tables_(tables), header_(header), layout_(layout), plan_(plan) {}

  void add_base_layers() {
    for (int group = 0; group < layout_.group_count; ++group) {
      const int width = layout_.is_short()
                            ? short_base_width(header_, layout_.group_length[group])
                            : std::min(coding_band_width * header_.base_band, coded_lines(group));
      // One layer for each coding band, the last perhaps narrower: a width of 40 gives layers that
      // end at 32 and 40.
      for (int line = 0; line < width; line += coding_band_width) {
        add(group, std::min(line + coding_band_width, width));
      }
    }
    plan_.base_count = plan_.count;
  }

  // The groups take turns, each with as many layers as it has windows.
  void add_enhancement_layers() {
    // With groups of 3 and 5 windows, layers 0 to 2 go to the first group, 3 to 7 to the second,
    // and layer 8 to the first again.
    for (int layer = 0, group = 0, turns = 0; layer < header_.top_layer; ++layer) {
      add(group, std::min(enhanced_end(header_.rate_index, latest_[group].lines.end), coded_lines(group)));
      if (++turns < layout_.group_length[group]) continue;
      turns = 0;
      group = (group + 1) % layout_.group_count;
    }
  }

 private:
  int band_start(int group, int band) const {
    return layout_.bands.offsets[band] * layout_.group_length[group];
  }
  int coded_lines(int group) const { return band_start(group, layout_.max_sfb); }

  void add(int group, int end_line) {
    Layer& layer = latest_[group];
    // Each interval starts where the group's latest layer ended. An end that lies before that
    // gives an empty interval, not a negative size.
    const auto extend = [](Interval& interval, int end) {
      interval = {interval.end, static_cast<int16_t>(std::max<int>(end, interval.end))};
    };
    int end_band = layer.bands.end;
    while (end_band < layout_.max_sfb && band_start(group, end_band) < end_line) ++end_band;
    layer.group = group;
    extend(layer.lines, end_line);
    extend(layer.coding_bands, (end_line + coding_band_width - 1) / coding_band_width);
    extend(layer.bands, end_band);
    layer.side_info_bits = estimate_side_info(layer);
    plan_.layers[plan_.count++] = layer;
  }

  int estimate_side_info(const Layer& layer) const {
    constexpr int first_cband_si_length = 11;
    int bits = 0;
    for (const ChannelHeader& channel : std::span(header_.channels).first(header_.channel_count)) {
      for (int band = layer.coding_bands.first; band < layer.coding_bands.end; ++band) {
        bits += band == 0 ? first_cband_si_length : tables_.cband_si_lengths[channel.cband_si_type];
      }
      bits += layer.bands.size() * (channel.max_sfb_si_len + 5);
    }
    return bits;
  }

  const Tables& tables_;
  const Header& header_;
  const WindowLayout& layout_;
  Plan& plan_;
  std::array<Layer, short_windows> latest_{};  // of each group
};

// The size of a frame with that many enhancement layers: 16 kbit/s for each channel, and one more per layer.
int nominal_bits(const Header& header, int enhancement_layers) {
  // At 48000 Hz and 1024 lines, 16 kbit/s come to 341 bits, which are rounded down to whole bytes:
  // 336 for each channel.
  const int bits =
      (16 + enhancement_layers) * 1000 * frame_length / static_cast<int>(sample_rates[header.rate_index]);
  return bits / 8 * 8 * header.channel_count;
}

void share_out_bits(const Header& header, int header_bits, Plan& plan) {
  const std::span<Layer> layers = std::span(plan.layers).first(plan.count);
  if (layers.empty()) return;

  // From the top down: an enhancement layer starts at its nominal place, or earlier if its side information
  // needs that. Base layers get just their side information, so far.
  int end = std::max(nominal_bits(header, header.top_layer), header.frame_bits);
  for (int index = plan.count - 1; index >= 0; --index) {
    Layer& layer = layers[index];
    layer.budget = layer.side_info_bits;
    // Enhancement layer k, counted from 0, starts at nominal_bits(k), and `end` is where it stops.
    // Without base layers the first layer stands in for them.
    if (index >= std::max(plan.base_count, 1)) {
      layer.budget = std::max(layer.budget, end - nominal_bits(header, index - plan.base_count));
    }
    end -= layer.budget;
  }

  // What lies between the header and the start of the first layer. The base layers split it if it
  // is positive: 100 bits for 3 layers make 34, 33 and 33.
  int surplus = end - header_bits;
  if (surplus >= 0) {
    const int sharers = std::max(plan.base_count, 1);
    for (int index = 0; index < sharers; ++index) {
      layers[index].budget += surplus / sharers + (index < surplus % sharers);
    }
    return;
  }
  // Header and side information overlap, so the enhancement layers give up bits from the top down,
  // none going below its own side information. The first layer bears what is still lacking.
  for (int index = plan.count - 1; index >= plan.base_count; --index) {
    const int given = std::min(layers[index].budget - layers[index].side_info_bits, -surplus);
    layers[index].budget -= given;
    surplus += given;
  }
  layers[0].budget += surplus;
}

}  // namespace

Plan plan_layers(const Tables& tables, const Header& header, const WindowLayout& layout, int header_bits) {
  Plan plan = {};
  Planner planner(tables, header, layout, plan);
  planner.add_base_layers();
  planner.add_enhancement_layers();
  share_out_bits(header, header_bits, plan);
  return plan;
}

}  // namespace vemo::aac::bsac
