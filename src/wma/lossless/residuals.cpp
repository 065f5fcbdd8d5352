#include "wma/lossless/residuals.h"

#include <algorithm>
#include <bit>

namespace vemo::wma::lossless {
namespace {

constexpr uint32_t escape_quotient = 32;

// The base-2 logarithm, rounded up; 0 for 0.
VEMO_INLINE int zwmadl_clz_imean(uint32_t mean) { return floor_log2(2 * std::max(mean, 1U) - 1); }

VEMO_INLINE int remainder_bits(const AdaptiveRice& code) {
  return zwmadl_clz_imean((code.ave_sum + (1U << code.ll_movave)) >> (code.ll_movave + 1));
}

VEMO_INLINE void adapt(AdaptiveRice& code, uint32_t value) {
  code.ave_sum += value - (code.ave_sum >> code.ll_movave);
}

// The values 0, 1, 2, 3 stand for 0, -1, 1, -2.
VEMO_INLINE int32_t to_signed(uint32_t value) { return static_cast<int32_t>((value >> 1) ^ -(value & 1)); }

// Counts ones up to a zero. They can be any number, so all but the last few are elements of their own.
Status read_quotient(ChannelProgress& progress, uint32_t& quotient, BitInput& bits) {
  while (std::countl_one(bits.word()) >= BitInput::max_width) {
    bits.skip(BitInput::max_width);
    WMA_TRY(bits.commit());
    progress.ll_quo += BitInput::max_width;
  }
  const int ones = std::countl_one(bits.word());
  bits.skip(ones + 1);
  quotient = progress.ll_quo + ones;
  return Status::ok;
}

// Ends the element that read_quotient began.
Status finish_residual(ChannelProgress& progress, uint32_t value, Samples samples, BitInput& bits) {
  WMA_TRY(bits.commit());
  samples[progress.ll_sample_idx++] = to_signed(value);
  progress.ll_quo = 0;
  return Status::ok;
}

Status read_any_residual(AdaptiveRice& code, ChannelProgress& progress, Samples samples, BitInput& bits) {
  uint32_t quotient = 0;
  WMA_TRY(read_quotient(progress, quotient, bits));
  if (quotient >= escape_quotient) quotient += bits.read_long(bits.number(5) + 1);
  const int width = remainder_bits(code);
  const uint32_t value = (quotient << width) + bits.read_long(width);
  WMA_TRY(finish_residual(progress, value, samples, bits));
  adapt(code, value);
  return Status::ok;
}

// Goes on for as long as each codeword is all there and fits one word. Returns how many it has read.
VEMO_CLONED int read_short_residuals(AdaptiveRice& lasting_code, Samples samples, BitInput& input) {
  AdaptiveRice code = lasting_code;
  BitInput bits = input;
  auto next = samples.begin();
  for (; next != samples.end(); ++next) {
    const uint32_t word = bits.word();
    const int quotient = std::countl_zero(~word | 1);
    const int width = remainder_bits(code);
    const int length = quotient + 1 + width;
    if (length > BitInput::max_width || length > bits.available()) break;
    bits.skip(length);
    // The remainder is read with the zero that ends the prefix.
    const uint32_t value = (quotient << width) + (word << quotient >> (31 - width));
    adapt(code, value);
    *next = to_signed(value);
  }
  lasting_code = code;
  input = bits;
  return static_cast<int>(next - samples.begin());
}

}  // namespace

Status read_raw_samples(int width, ChannelProgress& progress, Samples samples, BitInput& bits) {
  for (int& i = progress.ll_sample_idx; i < std::ssize(samples); ++i) {
    samples[i] = bits.signed_number(width);
    WMA_TRY(bits.commit());
  }
  return Status::ok;
}

Status read_adaptive_residuals(AdaptiveRice& code, ChannelProgress& progress, Samples samples,
                               BitInput& bits) {
  for (int& i = progress.ll_sample_idx; i < std::ssize(samples);) {
    WMA_TRY(read_any_residual(code, progress, samples, bits));
    i += read_short_residuals(code, samples.subspan(i), bits);
    WMA_TRY(bits.commit());
  }
  return Status::ok;
}

Status read_fixed_residuals(int rice_bits, ChannelProgress& progress, Samples samples, BitInput& bits) {
  while (progress.ll_sample_idx < std::ssize(samples)) {
    uint32_t quotient = 0;
    WMA_TRY(read_quotient(progress, quotient, bits));
    const uint32_t value = (quotient << rice_bits) + bits.read(rice_bits);
    WMA_TRY(finish_residual(progress, value, samples, bits));
  }
  return Status::ok;
}

}  // namespace vemo::wma::lossless
