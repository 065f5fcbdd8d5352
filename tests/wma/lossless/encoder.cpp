/*
 * Writes lossless test streams by running the prediction forwards, from samples to residuals, and
 * keeping the state a decoder would have at the same point. TileEncoder::put takes one tile: it
 * writes the header fields, sends the samples through the linear model, the second filter, the
 * decorrelation and the prediction across channels, and put_channel then runs the LMS cascade and
 * codes what is left. Histories, weights and means stay in the encoder between tiles until a
 * resetting tile renews them, so tiles must be put in stream order. The planes passed in are
 * changed to the samples that the stream describes.
 */
#include "encoder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vemo::test {
namespace {

constexpr int ac_shift = 8;
constexpr int sent_fraction_bits = 7;

int sign_of(int64_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }
// The bits needed to tell that many values apart: 3 for five, 0 for one. Zero is kept apart
// because values - 1 would wrap.
int width_for(uint32_t values) { return values > 0 ? std::bit_width(values - 1) : 0; }

// Wraps at 32 bits, as the format has it.
int32_t prediction(const Samples& coefs, const auto& past, int64_t start, int shift) {
  // The sum is kept in 64 bits, where the additions have room, and cut to 32 before the shift;
  // shifting first would give another result once it wraps. past needs at least as many entries as
  // coefs.
  for (size_t k = 0; k < coefs.size(); ++k) start += int64_t{coefs[k]} * past[k];
  return static_cast<int32_t>(start) >> shift;
}

void push_newest(Samples& history, int32_t value) {
  history.pop_back();
  history.insert(history.begin(), value);
}

}  // namespace

Planes test_signal(int channels, int length, int bits) {
  std::mt19937 random(7);
  const double scale = 1 << (bits - 1);
  Planes planes(channels, Samples(length));
  for (int i = 0; i < length; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double click = random() % 200 == 0 ? 0.3 : 0;
      const double noise = static_cast<double>(random() % 1001) / 1e6;
      planes[c][i] =
          std::lround(scale * (0.2 * std::sin(0.02 * i) + 0.1 * std::sin(0.05 * i + c) + click + noise));
    }
  }
  return planes;
}

Samples interleaved(const Planes& planes) {
  Samples samples;
  for (size_t i = 0; i < planes[0].size(); ++i) {
    for (const Samples& plane : planes) samples.push_back(plane[i]);
  }
  return samples;
}

WmaStream packed_stream(zwmad_initdsc descriptor, const std::vector<BitBuilder>& frames) {
  descriptor.block_align = std::ranges::max(frames, {}, &BitBuilder::size).bytes().size() + 8;
  return v3_stream(descriptor, frames);
}

void put_unary(BitBuilder& bits, uint32_t ones) {
  while (ones-- > 0) bits.flag(true);
  bits.flag(false);
}

void put_cascade(BitBuilder& bits, const std::vector<FilterShape>& filters) {
  bits.put(std::ssize(filters) - 1, 3);
  for (const FilterShape& filter : filters) bits.put(filter.order / 8 - 1, 7);
  for (const FilterShape& filter : filters) bits.put(filter.shift, 4);
}

LmsModel::LmsModel(FilterShape shape, int bits, Samples coefs)
    : shape_(shape),
      limit_(1 << (bits - 1)),
      coefs_(std::move(coefs)),
      history_(shape.order),
      updates_(shape.order) {
  // Fewer coefs may be sent than the filter's order; the others start at zero.
  coefs_.resize(shape.order);
}

void LmsModel::set_fast(bool is_fast) {
  if (is_fast == std::exchange(is_fast_, is_fast)) return;
  for (int32_t& update : updates_) update = is_fast ? update * 2 : update >> 1;
}

int32_t LmsModel::residual_of(int32_t sample) {
  // The prediction comes before the coefs and histories change, since a decoder has just the
  // earlier samples to predict from and adapts after it has rebuilt this one.
  const int32_t residual = sample - prediction(coefs_, history_, (1 << shape_.shift) / 2, shape_.shift);
  for (int k = 0; k < shape_.order; ++k)
    coefs_[k] = static_cast<int16_t>(coefs_[k] + sign_of(residual) * updates_[k]);
  push_newest(history_, std::clamp(sample, -limit_, limit_ - 1));
  push_newest(updates_, sign_of(sample) * (is_fast_ ? 16 : 8));
  // Steps shrink as they age. With order 16 a step of 8 enters at index 0, becomes 2 at index 1
  // and 1 at index 2, and stays so until it drops out.
  updates_[shape_.order / 16] >>= 2;
  updates_[shape_.order / 8] >>= 1;
  return residual;
}

Samples LinearModel::residuals_of(Samples& samples, size_t warm_up) {
  Samples residuals;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int32_t line = i == 0 ? 0 : i == 1 ? past[0] : 2 * past[0] - past[1];
    const int32_t predicted = i < warm_up ? line : sign * prediction(coefs, past, rounding, shift);
    // The division drops what is below a step, and the sample is replaced by the value a decoder
    // rebuilds, so that errors do not pile up. With step 4, sample 10 and prediction 3, the
    // residual is 1 and the sample becomes 7.
    residuals.push_back((samples[i] - predicted) / step);
    samples[i] = predicted + residuals.back() * step;
    past.pop_back();
    past.push_front(samples[i]);
  }
  return residuals;
}

Samples lpc_coefs(int order, std::mt19937& random) {
  // These are -1.5 and 0.5. With the sign of -1 set in put_reset, the prediction is the last
  // sample plus half of the last change.
  Samples coefs = {-(3 << lpc_shift) / 2, (1 << lpc_shift) / 2};
  coefs.resize(order);
  for (int32_t& coef : coefs) coef += static_cast<int>(random() % 9) - 4;
  return coefs;
}

// Random ones, between -1/16 and 1/16.
Samples TileEncoder::put_coefs(BitBuilder& bits, int count, int shift) {
  Samples coefs(count);
  for (int32_t& coef : coefs) {
    if (!tools_.send_coefs) break;
    const int value = static_cast<int>(random_() % 17) - 8;
    bits.put(value, sent_fraction_bits + 2);
    // The floor matters when shift is below the 7 bits sent: with shift 4, a value of -1 is -1/8
    // and becomes -1, not 0.
    coef = static_cast<int32_t>(std::floor(std::ldexp(value, shift - sent_fraction_bits)));
  }
  return coefs;
}

void TileEncoder::put_reset(BitBuilder& bits) {
  const auto [order, shift] = tools_.multi_channel;
  const int count = std::ssize(channels_);
  channels_.assign(count, {.lpc = {.shift = lpc_shift, .sign = -1, .step = tools_.step},
                           .ac_filter = {.coefs = tools_.ac_coefs, .shift = ac_shift}});
  shared_history_.assign(order * count, 0);

  bits.flag(false).flag(!tools_.ac_coefs.empty()).flag(tools_.decorrelate).flag(order > 0);
  if (!tools_.ac_coefs.empty()) bits.put(std::ssize(tools_.ac_coefs) - 1, 4).put(ac_shift, 4);
  for (const int32_t coef : tools_.ac_coefs) bits.put(coef - 1, ac_shift);
  if (order > 0) {
    bits.put(order / 2 - 1, 4).put(shift, 4).flag(tools_.send_coefs);
    if (tools_.send_coefs) bits.put(sent_fraction_bits, width_for(shift + 1));
    for (Channel& channel : channels_) channel.weights = put_coefs(bits, order * count, shift);
    // Channel c gets c cross weights, as it may look just at the channels before it in the same
    // instant.
    for (int c = 0; c < count; ++c) channels_[c].cross_weights = put_coefs(bits, c, shift);
  }
  bits.flag(tools_.send_coefs);
  for (Channel& channel : channels_) {
    put_cascade(bits, tools_.filters);
    for (const FilterShape& filter : tools_.filters) {
      const int sent = filter.order - 3;
      if (tools_.send_coefs) {
        bits.put(sent - 1, width_for(filter.order)).put(sent_fraction_bits, width_for(filter.shift + 1));
      }
      channel.filters.emplace_back(filter, bits_, put_coefs(bits, sent, filter.shift));
    }
  }
  bits.put(tools_.mean_shift, 3).put(tools_.step - 1, 8);
}

void TileEncoder::put_lpc(BitBuilder& bits) {
  bits.flag(tools_.lpc_order > 0);
  if (tools_.lpc_order == 0) return;
  bits.put(tools_.lpc_order - 1, 5).put(lpc_shift, 4).put(lpc_precision - 1, 3);
  for (Channel& channel : channels_) {
    channel.lpc.coefs = lpc_coefs(tools_.lpc_order, random_);
    for (const int32_t coef : channel.lpc.coefs) bits.put(coef, lpc_shift + lpc_precision);
  }
}

void TileEncoder::predict_across(Planes& planes, int silent_channel) {
  const int shift = tools_.multi_channel.shift;
  const int32_t limit = 1 << (bits_ - 1);
  for (size_t i = 0; i < planes[0].size(); ++i) {
    Samples now;
    for (const Samples& plane : planes) now.push_back(plane[i]);
    for (int c = 0; c < std::ssize(planes); ++c) {
      if (c == silent_channel) continue;
      Channel& channel = channels_[c];
      // The shift of 0 keeps this sum at full precision. It becomes the start of the next
      // prediction, so that both sums are rounded and shifted once, together.
      const int32_t cross = prediction(channel.cross_weights, now, (1 << shift) / 2, 0);
      const int sign = sign_of(planes[c][i] -= prediction(channel.weights, shared_history_, cross, shift));
      for (size_t k = 0; k < channel.weights.size(); ++k)
        channel.weights[k] += sign * sign_of(shared_history_[k]);
      for (int k = 0; k < c; ++k) channel.cross_weights[k] += sign * sign_of(now[k]);
    }
    // The last channel goes in first, which leaves channel 0 at the front of the history.
    for (; !now.empty(); now.pop_back())
      push_newest(shared_history_, std::clamp(now.back(), -limit, limit - 1));
  }
}

Planes TileEncoder::residuals_of(const Tile& tile, Planes& planes) {
  Planes values;
  for (size_t c = 0; c < planes.size(); ++c) {
    Samples quantised = channels_[c].lpc.residuals_of(planes[c], tile.resets ? tools_.lpc_order : 0);
    values.push_back(channels_[c].ac_filter.residuals_of(quantised));
  }
  for (int i = 0; tools_.decorrelate && values.size() == 2 && i < tile.size; ++i) {
    // The first channel becomes the mean, rounded down, and the second the difference: 10 and 15
    // give 12 and 5. Taking 5 >> 1 from 12 brings back 10.
    values[1][i] -= values[0][i];
    values[0][i] += values[1][i] >> 1;
  }
  if (tools_.multi_channel.order > 0) predict_across(values, tile.silent_channel);
  return values;
}

// An escape follows prefixes of 32 to 90 ones, and is as narrow or as wide as it can be.
void TileEncoder::put_residual(BitBuilder& bits, Channel& channel, int32_t residual) const {
  const uint32_t value = folded(residual);
  // The width follows the running mean before this value is added to it, as a decoder has to know
  // it first. With a mean_shift of 6 and a scaled_mean of 1280, (1280 + 64) >> 7 is 10, which
  // needs 4 bits.
  const int width = width_for((channel.scaled_mean + (1 << tools_.mean_shift)) >> (tools_.mean_shift + 1));
  const uint32_t quotient = value >> width;
  // Quotients below 32 are plain unary. From 32 ones on an escape follows, even if nothing is left
  // over: an even value with quotient 40 has 40 ones and an escape of 0.
  const uint32_t ones = std::min(quotient, value % 2 ? 32U : 90U);
  put_unary(bits, ones);
  if (ones >= 32) {
    const int escape_width = value % 3 == 0 ? 32 : std::max(width_for(quotient - ones + 1), 1);
    bits.put(escape_width - 1, 5).put(quotient - ones, escape_width);
  }
  bits.put(value, width);
  channel.scaled_mean += value - (channel.scaled_mean >> tools_.mean_shift);
}

void TileEncoder::put_channel(BitBuilder& bits, const Tile& tile, Channel& channel, const Samples& values) {
  const int position_width = std::bit_width<uint32_t>(tile.size) - 1;
  const bool has_transient = tools_.transients && random_() % 4 != 0;
  const int transient = has_transient ? static_cast<int>(random_() % (1 << position_width)) : tile.size;
  bits.flag(has_transient).put(transient, has_transient ? position_width : 0);
  if (tile.resets) {
    constexpr int mean = 20;
    bits.put(mean, bits_);
    channel.scaled_mean = 64 * mean;
    channel.fast_until = tile.size;
  }
  for (int i = 0; i < tile.size; ++i) {
    // Fast adaptation lasts half a tile past the transient and may reach into the next tile: at
    // 1500 of 2048 it runs to 2524, and 476 samples are left over when the tile's size is taken
    // off below.
    if (i == transient) channel.fast_until = std::max(channel.fast_until, i + tile.size / 2);
    int32_t residual = values[i];
    for (LmsModel& filter : channel.filters) {
      filter.set_fast(i < channel.fast_until);
      residual = filter.residual_of(residual);
    }
    // The first value after a reset is sent whole and stays out of the mean. Decorrelation needs
    // one more bit, because a difference of two samples has twice their range.
    if (tile.resets && i == 0) {
      bits.put(residual, bits_ + tools_.decorrelate);
    } else {
      put_residual(bits, channel, residual);
    }
  }
  for (LmsModel& filter : channel.filters) filter.set_fast(false);
  channel.fast_until -= tile.size;
}

void TileEncoder::put(BitBuilder& bits, const Tile& tile, Planes& planes) {
  if (tile.silent_channel >= 0) planes[tile.silent_channel].assign(tile.size, 0);
  for (Samples& plane : planes) {
    for (int32_t& sample : plane) sample >>= tools_.zero_bits;
  }
  bits.flag(tile.resets);
  if (tile.resets) put_reset(bits);
  bits.flag(tile.is_raw);
  if (!tile.is_raw) {
    for (int c = 0; c < std::ssize(planes); ++c) bits.flag(c != tile.silent_channel);
    put_lpc(bits);
  }
  bits.flag(tools_.zero_bits > 0).put(tools_.zero_bits, tools_.zero_bits > 0 ? 5 : 0);

  // This has to follow put_reset and put_lpc, which set up the models and draw the coefs used
  // here. A raw tile passes the models by and leaves their state alone.
  const Planes values = tile.is_raw ? planes : residuals_of(tile, planes);
  for (int c = 0; c < std::ssize(planes); ++c) {
    if (tile.is_raw) {
      for (const int32_t value : values[c]) bits.put(value, bits_ - tools_.zero_bits);
    } else if (c != tile.silent_channel) {
      put_channel(bits, tile, channels_[c], values[c]);
    }
    // The low bits come back as zeros, so the caller's planes hold what the stream can carry.
    for (int32_t& sample : planes[c]) sample <<= tools_.zero_bits;
  }
}

}  // namespace vemo::test
