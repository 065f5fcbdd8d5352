// Round trips through the lossless subframes of Pro streams.
#include <cmath>
#include <numbers>

#include "encoder.h"

namespace vemo::test {
namespace {

// At 96 kHz: frames of 1024 samples in up to four subframes.
constexpr uint32_t plain_options = 0x16;
// Has one bit more than the plain options. SubframeEncoder compares with this very value to decide
// whether to write the LPC syntax.
constexpr uint32_t lpc_options = 0x116;
constexpr int frame_size = 1024;
// 58 / 64, so about 0.91 of the previous sample is predicted.
constexpr int first_order_coef = 58;  // Q6
constexpr int lpc_order = 6;

// The kind decides both the header and the path of the samples. Only pure and continued subframes
// pass through the LMS filters in time order; the others are sent backwards in time, and raw ones
// without any prediction.
enum Kind : uint8_t {
  mixed,
  raw,
  pure,       // starts its filters anew
  continued,  // pure, and goes on with them
  entering,   // pure, but overlaps its predecessor
  leaving,    // ... or its successor
};

struct Subframe {
  int size;
  Kind kind;

  // Looks at the start only. A list of subframes must therefore put these kinds behind one that
  // overlaps at its end, which is mixed, raw or leaving, or the header of the predecessor would
  // contradict the folding.
  bool overlaps_at_start() const { return kind == mixed || kind == raw || kind == entering; }
  bool is_filtered() const { return kind == pure || kind == continued; }
};

// The tolerance is the largest difference from the unfolded signal that a sample may have.
struct ProTrip {
  const char* name;
  int bits;
  uint32_t options;
  int step;
  int tolerance;
  std::vector<Subframe> subframes;
};

// Windows and folds the signal around each boundary with an overlap, in place.
Samples folded_signal(const Samples& signal, const std::vector<Subframe>& subframes) {
  // Both sides of a boundary are computed from the untouched signal. Reading from the result
  // instead would feed the first rotated value into the second.
  Samples result = signal;
  int boundary = subframes[0].size;
  // The boundary is the start of subframe s. The size is added before s steps on, so the two stay
  // together: sizes 512, 256, 256 give 512 and then 768.
  for (size_t s = 1; s < subframes.size(); boundary += subframes[s++].size) {
    // The overlap is as long as the shorter neighbour and reaches half of that into each side.
    // Between 512 and 256 it changes 128 samples on either side, so the folds at the two ends of a
    // subframe never meet.
    const int length =
        subframes[s].overlaps_at_start() ? std::min(subframes[s - 1].size, subframes[s].size) : 0;
    for (int j = 0; j < length / 2; ++j) {
      // Runs from just below 45 degrees at the boundary, where both sides are mixed almost
      // equally, to nearly 0 at the far end, where the samples stay almost as they are.
      const double angle = std::numbers::pi / 2 * (0.5 * length - j - 0.5) / length;
      const double before = signal[boundary - 1 - j];
      const double after = signal[boundary + j];
      result[boundary - 1 - j] = std::lround(std::cos(angle) * before + std::sin(angle) * after);
      result[boundary + j] = std::lround(std::cos(angle) * after - std::sin(angle) * before);
    }
  }
  return result;
}

// Three channels, of which the last is never coded.
class SubframeEncoder {
 public:
  explicit SubframeEncoder(const ProTrip& trip) : trip_(trip), has_lpc_(trip.options == lpc_options) {}

  // The subframes must come in stream order, since a continued one goes on with the filters and
  // the predictor's past that its predecessor left in channels_.
  void put(BitBuilder& bits, Subframe subframe, const Planes& planes, int start) {
    put_header(bits, subframe);
    for (int c = 0; c < 2; ++c) {
      Samples samples(&planes[c][start], &planes[c][start] + subframe.size);
      if (!subframe.is_filtered()) std::ranges::reverse(samples);
      if (subframe.kind != raw) {
        put_channel(bits, subframe, channels_[c], samples);
        continue;
      }
      // Folding can enlarge a sample by up to the root of 2, and half of that fits the sample's
      // width again. The division rounds towards zero, so -3 is sent as -1.
      for (const int32_t sample : samples) bits.put(sample / 2, trip_.bits);
    }
  }

 private:
  struct Channel {
    std::vector<LmsModel> filters;
    LinearModel predictor;
  };

  // The order of the fields is the syntax itself, and several are there only for some kinds.
  void put_header(BitBuilder& bits, Subframe subframe) {
    const Kind kind = subframe.kind;
    const bool is_pure = kind != mixed && kind != raw;
    bits.flag(false).flag(true).flag(is_pure);  // no extension field; lossless
    // Overlap at the start, overlap at the end, restart: pure sends 001, continued 000, entering
    // 101 and leaving 011.
    if (is_pure) bits.flag(kind == entering).flag(kind == leaving).flag(kind != continued);
    bits.flag(kind == raw).put(0b110, 3);
    if (kind == pure) bits.flag(false);  // no arithmetic coding
    if (has_lpc_) bits.flag(kind != raw);
    if (has_lpc_ && kind != raw) bits.put(lpc_order - 1, 5).put(lpc_shift, 4).put(lpc_precision - 1, 3);
    // With LPC the coefficient has a width of 0 and so vanishes. The step is sent less one: 9 goes
    // out as 8.
    if (kind != raw && kind != continued) bits.put(first_order_coef, has_lpc_ ? 0 : 6).put(trip_.step - 1, 8);
    if (kind == pure) bits.put(0, 3);  // none of the tools of lossless streams
    // The cascade is sent for all three channels, also for the one that is not coded.
    for (int c = 0; c < 3 && kind == pure; ++c) put_cascade(bits, shapes_);
    if (!is_pure) bits.put(0, 3);  // no new masks
  }

  // Builds new filters and a new predictor, so nothing of the adapted taps or the past survives.
  // With LPC the coefficients are still empty here; put_channel() fills them in.
  void restart(Channel& channel, Subframe subframe) const {
    channel.filters.clear();
    for (const FilterShape& shape : shapes_) channel.filters.emplace_back(shape, trip_.bits);
    channel.predictor = has_lpc_ ? LinearModel{.shift = lpc_shift, .sign = -1}
                                 : LinearModel{.coefs = {first_order_coef}, .shift = 6, .rounding = 32};
    // Pure subframes without LPC keep step 1 whatever the header says, as the decoder ignores the
    // step there. The trip that sends step 9 with tolerance 0 relies on this.
    if (has_lpc_ || !subframe.is_filtered()) channel.predictor.step = trip_.step;
  }

  // The fixed predictor runs over the whole subframe first, and its residuals then pass through
  // the LMS filters one by one. A decoder has to undo the two in the opposite order.
  void put_channel(BitBuilder& bits, Subframe subframe, Channel& channel, Samples& samples) {
    const bool restarts = subframe.kind != continued;
    if (restarts) restart(channel, subframe);
    if (has_lpc_) {
      // Every subframe brings its own LPC coefficients, a continued one too, while the predictor's
      // past goes on.
      channel.predictor.coefs = lpc_coefs(lpc_order, random_);
      for (const int32_t coef : channel.predictor.coefs) bits.put(coef, lpc_shift + lpc_precision);
    }
    const int width = trip_.bits - 8;
    bits.put(width, 5);
    // Only a restart needs the warm-up, because a continued subframe still has real samples in the
    // predictor's past.
    const Samples residuals = channel.predictor.residuals_of(samples, has_lpc_ && restarts ? lpc_order : 0);
    for (int i = 0; i < subframe.size; ++i) {
      int32_t residual = residuals[i];
      for (LmsModel& filter : channel.filters) {
        if (subframe.is_filtered()) residual = filter.residual_of(residual);
      }
      if (restarts && i == 0) {
        // The first residual after a restart goes out plainly, one bit wider than a sample.
        bits.put(residual, trip_.bits + 1);
      } else {
        // The folded residual is split at `width` bits, with the upper part in unary. At 16 bits
        // the width is 8: 300 folds to 600, which is two ones and the remainder 88. The remainder
        // is passed unmasked, so put() must take just its low bits.
        put_unary(bits, folded(residual) >> width);
        bits.put(folded(residual), width);
      }
    }
  }

  // Held by reference, so the trip must outlive the encoder.
  const ProTrip& trip_;
  const bool has_lpc_;
  const std::vector<FilterShape> shapes_ = {{16, 12}, {8, 11}};
  std::array<Channel, 2> channels_;
  std::mt19937 random_;
};

BitBuilder frame_header(std::span<const Subframe> subframes, bool is_first) {
  BitBuilder bits;
  bits.flag(true);  // the channels are cut alike
  // Two flags per size: 512 is sent as 1 0 and 256 as 1 1, while 1024 is a single 0. A last rest
  // of 256 is implied, so 512, 256, 256 sends two sizes.
  for (int left = frame_size; left > frame_size / 4;
       left -= subframes[0].size, subframes = subframes.subspan(1)) {
    const int size = subframes[0].size;
    bits.flag(size < frame_size).put(size == frame_size / 4, size < frame_size);
  }
  bits.flag(false).flag(is_first);                                    // no mixing matrix
  if (is_first) bits.flag(true).put(frame_size / 2, 11).flag(false);  // the output starts with the frame
  return bits;
}

zwmad_initdsc descriptor_for(int bits, uint32_t options) {
  zwmad_initdsc descriptor = wma_descriptor(ZCMN_FORMAT_WMA_PRO, 3, bits, options);
  descriptor.sample_rate = 96000;
  return descriptor;
}

WmaStream encode(const ProTrip& trip, const Planes& signal) {
  const Planes planes = {folded_signal(signal[0], trip.subframes), folded_signal(signal[1], trip.subframes)};
  SubframeEncoder encoder(trip);
  std::vector<BitBuilder> frames;
  int start = 0;
  for (size_t s = 0; s < trip.subframes.size(); start += trip.subframes[s++].size) {
    // A new frame begins wherever the position is a multiple of 1024, so no subframe may straddle
    // such a position.
    if (start % frame_size == 0) frames.push_back(frame_header(std::span(trip.subframes).subspan(s), s == 0));
    encoder.put(frames.back(), trip.subframes[s], planes, start);
  }
  return packed_stream(descriptor_for(trip.bits, trip.options), frames);
}

// The second half of the last subframe waits for an overlap.
constexpr int signal_length = 4 * frame_size;
constexpr size_t finished_length = signal_length - frame_size / 2;

// Fills four frames. The second pure subframe restarts filters that have already adapted, and the
// run before it carries them across a frame boundary.
const std::vector<Subframe> pure_run = {{512, pure}, {256, continued}, {256, continued}, {1024, continued},
                                        {512, pure}, {512, continued}, {1024, continued}};
// Fills four frames as well. Wherever one subframe overlaps at its end, the next does so at its
// start.
const std::vector<Subframe> every_kind = {{512, pure}, {512, leaving}, {256, mixed},
                                          {512, raw},  {256, mixed},   {512, entering},
                                          {256, pure}, {256, leaving}, {1024, mixed}};

Planes signal_for(int bits) {
  Planes signal = test_signal(2, signal_length, bits);
  signal.emplace_back(signal_length);
  return signal;
}

TEST(ProLossless, RoundTrips) {
  // Folding rounds, raw samples lose a bit and the overlap truncates; a step adds its size times the root
  // of 2.
  const ProTrip trips[] = {
      {"pure, which ignores the step", 16, plain_options, 9, 0, pure_run},
      {"pure and wide", 24, plain_options, 1, 0, pure_run},
      {"pure with LPC", 16, lpc_options, 1, 0, pure_run},
      {"pure with LPC and a step", 16, lpc_options, 5, 4, pure_run},
      {"every kind", 16, plain_options, 1, 2, every_kind},
      {"every kind, wide", 24, plain_options, 4, 6, every_kind},
      {"every kind with LPC", 16, lpc_options, 4, 6, every_kind},
  };
  for (const ProTrip& trip : trips) {
    SCOPED_TRACE(trip.name);
    const Planes signal = signal_for(trip.bits);
    const WmaStream stream = encode(trip, signal);
    const DecodedWma decoded = decode_wma(stream);
    EXPECT_EQ(decoded.result, ZWMAD_OK);
    EXPECT_EQ(decoded.log, "");
    EXPECT_EQ(decoded.frames(), finished_length);
    // Compared with the signal before folding, so the decoder's windowing has to undo the folds.
    EXPECT_LE(difference(decoded.samples, interleaved(signal)).peak, trip.tolerance);
    expect_same_in_pieces(stream);
  }
}

TEST(ProLossless, HalfRateGivesTheMeanOfEachPair) {
  Planes signal = signal_for(16);
  WmaStream stream = encode({"", 16, plain_options, 1, 0, pure_run}, signal);
  // The bits stay as they were encoded for the full rate; only the decoder is told to halve it.
  stream.descriptor.full_rate = 0;
  for (Samples& plane : signal) {
    // Halving in place works because entries 2i and 2i + 1 are never behind i. The shift rounds
    // down, so the pair -3 and 0 gives -2.
    for (int i = 0; i < signal_length / 2; ++i) plane[i] = (plane[2 * i] + plane[2 * i + 1]) >> 1;
  }
  const DecodedWma decoded = decode_wma(stream);
  EXPECT_EQ(decoded.frames(), finished_length / 2);
  EXPECT_EQ(difference(decoded.samples, interleaved(signal)).peak, 0);
}

TEST(ProLossless, RefusesWhatCannotBeDecoded) {
  const std::pair<const char*, std::string> subframes[] = {
      {"continued, before any filters", "1 000 0 100 00000"},
      {"overlapping, but not restarting", "1 100 0 100 00000"},
      {"more remainder bits than a sample has", "0 0 100 000000 00000000 000 10001"},
      {"arithmetic coding", "1 001 0 111 1"},
      {"decorrelation", "1 001 0 111 0 000000 00000000 1"},
  };
  for (const auto& [name, digits] : subframes) {
    // The two bits after the frame header are the start of a subframe header: no extension field,
    // and lossless. The digits go on from there.
    BitBuilder frame = frame_header({{{frame_size, mixed}}}, false).put(0b01, 2);
    for (const char digit : digits) frame.put(digit == '1', digit != ' ');
    const DecodedWma decoded = decode_wma(v3_stream(descriptor_for(16, plain_options), {frame}));
    EXPECT_EQ(decoded.log, "We encountered a bit stream corruption!\n") << name;
    EXPECT_TRUE(decoded.samples.empty()) << name;
  }
}

}  // namespace
}  // namespace vemo::test
