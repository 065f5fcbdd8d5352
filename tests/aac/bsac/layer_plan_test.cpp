/*
 * Checks how the bits and the spectrum of a frame are shared out among scalable layers, for long
 * windows and for grouped short ones. Each table row goes through expect_plan, which builds a
 * frame layout and a header from it, runs plan_layers and turns the resulting layers into one line
 * of text. That text is compared with the row's own, so a wrong order, range or budget shows up as
 * a difference in the string.
 */
#include "aac/bsac/layer_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "aac/bsac/frame_writer.h"
#include "support/bsac_tables.h"

namespace vemo::aac::bsac {
namespace {

struct Case {
  uint32_t sample_rate;
  int base_band;
  int top_layer;
  int max_sfb;
  const char* layers;  // each as group:end line,end band,budget
  int channels = 1;
  int header_bits = 72;
  int frame_bits = 0;
};

// A coding band's side information is put at 6 bits (the lowest one's at 11), a band's at 5.
void expect_plan(const Case& test, WindowSequence sequence) {
  // Read from the top bit, a 1 keeps a window in the group before it and the 0 opens a new group:
  // windows 0 to 2, then 3 to 7.
  const test::BsacFrame frame = {
      .sample_rate = test.sample_rate, .sequence = sequence, .max_sfb = test.max_sfb, .grouping = 0b1101111};
  const Header header = {.rate_index = zaacd_rate_to_sfi(test.sample_rate),
                         .channel_count = test.channels,
                         .frame_bits = test.frame_bits,
                         .top_layer = test.top_layer,
                         .base_band = test.base_band,
                         .channels = {{{.cband_si_type = 1}, {.cband_si_type = 31}}}};
  const auto plan = plan_layers(test::stand_in_bsac_tables, header, frame.layout(), test.header_bits);
  std::string text;
  for (const Layer& layer : std::span(plan.layers).first(plan.count)) {
    text += (text.empty() ? "" : " ") + std::to_string(layer.group) + ":" + std::to_string(layer.lines.end) +
            "," + std::to_string(layer.bands.end) + "," + std::to_string(layer.budget);
  }
  EXPECT_EQ(text, test.layers) << test.sample_rate;
  EXPECT_EQ(plan.count - plan.base_count, test.top_layer);
}

TEST(BsacLayerPlan, OfLongWindowsIsAsWorkedOutByHand) {
  // In the second row header and budgets fill the frame: 96 + 928 + 64 + 312 = 1400. In the third
  // the first layer still gets the 11 + 4 * 5 = 31 bits of its side information, and the last is
  // cut to its own 6 + 4 * 5 = 26 to help pay.
  const Case cases[] = {
      {44100, 2, 4, 17, "0:32,8,158 0:64,13,138 0:76,15,24 0:88,16,24 0:96,17,24 0:96,17,24"},
      {32000, 1, 2, 20, "0:32,8,928 0:48,11,64 0:64,13,312", 2, 96, 1400},  // a frame above its nominal size
      {16000, 1, 2, 20, "0:32,4,31 0:64,8,55 0:96,12,26", 1, 1040},         // a deficit of 47 bits
      {8000, 0, 2, 20, "0:64,6,2104 0:128,11,128"},                         // no base layer
      {96000, 1, 2, 30, "0:32,8,11 0:96,19,67 0:160,25,42"},                // a deficit that nobody can cover
  };
  for (const Case& test : cases) expect_plan(test, WindowSequence::only_long);
}

// The groups have 3 and 5 windows.
TEST(BsacLayerPlan, OfShortWindowsIsAsWorkedOutByHand) {
  // End lines count all windows of a group: in the last row the single band, 4 lines wide, ends at
  // 3 * 4 = 12 and at 5 * 4 = 20.
  const Case cases[] = {
      {44100, 3, 4, 12, "0:32,3,83 0:40,4,68 1:32,2,78 1:52,3,67 0:52,5,24 0:64,6,24 0:76,6,24 1:64,4,24"},
      {24000, 3, 1, 12, "0:32,3,210 1:32,2,204 1:48,3,194 0:48,4,40"},
      {16000, 3, 1, 12, "0:32,3,479 1:32,2,473 0:64,6,64"},
      {8000, 4, 1, 12, "1:32,2,991 1:64,4,985 0:64,6,128"},
      {64000, 3, 1, 12, "0:32,3,51 0:36,3,31 1:32,2,46 1:60,3,35 0:100,8,37"},
      {8000, 0, 9, 1,
       "0:12,1,2104 0:12,1,128 0:12,1,128 1:20,1,128 1:20,1,128 1:20,1,128 1:20,1,128 1:20,1,128 0:12,1,128"},
  };
  for (const Case& test : cases) expect_plan(test, WindowSequence::eight_short);
}

}  // namespace
}  // namespace vemo::aac::bsac
