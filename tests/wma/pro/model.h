// What a few coefficients must sound like, in double precision.
#pragma once

#include <vector>

#include "wma/decoding.h"

namespace vemo::test {

// A coefficient of a subframe whose neighbours are no shorter.
struct Line {
  int channel;
  int bin;
  double value;      // level times step
  int start = 2048;  // within the stream
  int size = 2048;
};

double step_of(double db);

// Expects a stream of frames of 2048 samples, as they come out, to consist of these lines. `size` and `start`
// count output samples.
void expect_lines(const DecodedWma& decoded, const std::vector<Line>& lines, double tolerance = 1.5);

}  // namespace vemo::test
