// The encoder's side of the lossless tools, written plainly and apart from the decoder's code.
#pragma once

#include <deque>
#include <random>
#include <vector>

#include "wma/decoding.h"

namespace vemo::test {

using Planes = std::vector<Samples>;  // [channel][time]

// Tones and noise at a third of full scale, with a click now and then. The channels resemble each other.
Planes test_signal(int channels, int length, int bits);
Samples interleaved(const Planes& planes);

// As v3_stream, in packets that are just large enough.
WmaStream packed_stream(zwmad_initdsc descriptor, const std::vector<BitBuilder>& frames);

// 0, -1, 1, -2 are sent as 0, 1, 2, 3.
inline uint32_t folded(int32_t value) { return value < 0 ? -2 * value - 1 : 2 * value; }
void put_unary(BitBuilder& bits, uint32_t ones);

struct FilterShape {
  int order = 0;
  int shift = 0;
};

void put_cascade(BitBuilder& bits, const std::vector<FilterShape>& filters);

// One LMS filter. It follows the change of speed of streams with the LPC syntax.
class LmsModel {
 public:
  LmsModel(FilterShape shape, int bits, Samples coefs = {});
  void set_fast(bool is_fast);
  int32_t residual_of(int32_t sample);

 private:
  FilterShape shape_;
  int32_t limit_;
  bool is_fast_ = false;
  Samples coefs_, history_, updates_;  // newest first
};

// A fixed linear predictor and the quantiser behind it.
struct LinearModel {
  Samples coefs{};
  int shift = 0;
  int rounding = 0;
  int sign = 1;  // with which the decoder applies the sum
  int step = 1;
  std::deque<int32_t> past = std::deque<int32_t>(32);  // newest first

  // The first `warm_up` samples are predicted by a line. Changes `samples` to what the decoder will make.
  Samples residuals_of(Samples& samples, size_t warm_up = 0);
};

// Near the predictor of a straight line, with small random taps behind.
inline constexpr int lpc_shift = 9;
inline constexpr int lpc_precision = 3;
Samples lpc_coefs(int order, std::mt19937& random);

struct Tools {
  std::vector<FilterShape> filters = {{16, 12}};
  Samples ac_coefs{};  // Q8
  bool decorrelate = false;
  FilterShape multi_channel{};
  bool send_coefs = false;
  int mean_shift = 5;
  int step = 1;
  int lpc_order = 0;
  int zero_bits = 0;
  bool transients = false;
};

struct Tile {
  int size;
  bool resets = false;
  bool is_raw = false;
  int silent_channel = -1;  // is not coded
};

// Writes the tiles of a lossless stream with the LPC syntax.
class TileEncoder {
 public:
  TileEncoder(const Tools& tools, int channels, int bits) : tools_(tools), bits_(bits), channels_(channels) {}

  // Changes `planes` to what the decoder must give: the same, but for the quantiser step and the zero bits.
  void put(BitBuilder& bits, const Tile& tile, Planes& planes);

 private:
  struct Channel {
    std::vector<LmsModel> filters;
    LinearModel lpc, ac_filter;
    Samples weights, cross_weights;
    int fast_until = 0;
    uint32_t scaled_mean = 0;
  };

  void put_reset(BitBuilder& bits);
  Samples put_coefs(BitBuilder& bits, int count, int shift);
  void put_lpc(BitBuilder& bits);
  Planes residuals_of(const Tile& tile, Planes& planes);
  void predict_across(Planes& planes, int silent_channel);
  void put_channel(BitBuilder& bits, const Tile& tile, Channel& channel, const Samples& values);
  void put_residual(BitBuilder& bits, Channel& channel, int32_t residual) const;

  Tools tools_;
  int bits_;
  std::vector<Channel> channels_;
  Samples shared_history_;  // of the multi-channel filter
  std::mt19937 random_;
};

}  // namespace vemo::test
