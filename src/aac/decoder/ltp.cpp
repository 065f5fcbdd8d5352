/*
 * Predicts a channel's spectrum from its own past output. zaacd_ltp scales a stretch of the
 * history, transforms it and adds the chosen bands; zaacd_ltp_update_x_rec refills the history
 * after synthesis, ready for the next block.
 */
#include "aac/decoder/ltp.h"

#include <algorithm>

#include "aac/decoder/output_kernels.h"
#include "aac/decoder/tns.h"
#include "aac/mdct.h"
#include "common/fixed_point.h"
#include "vemo/aac.h"

namespace vemo::aac {
namespace {

// By ltp_coef, Q14.
constexpr std::array<int32_t, 8> gains = {9352, 11413, 13320, 14931, 16137, 17496, 19572, 22438};

}  // namespace

void zaacd_ltp(const LtpHistory& history, WindowShape previous_shape, Channel& channel,
               TransformScratch& scratch) {
  const LtpData& ltp = channel.stream.ltp;
  const WindowLayout& layout = channel.stream.layout;
  if (!ltp.present || layout.is_short()) return;

  std::array<int16_t, 2 * frame_length> estimate;
  // The lag may be at most 2,048. A lag of 512 reads entries 1,536 to 3,583, the last 512 of them
  // from the zeros.
  const int16_t* past = &history[2 * frame_length - ltp.lag];
  const int32_t gain = gains[ltp.coefficient];
  // Gain 9,352 turns 10,000 into 5,708; gain 22,438 turns 30,000 into 41,085, which clips to
  // 32,767.
  for (size_t i = 0; i < estimate.size(); ++i) estimate[i] = saturate<int16_t>(gain * past[i] >> 14);

  int32_t* prediction = scratch.data() + frame_length;
  zaac_mdct(estimate.data(), scratch.data(), prediction, layout.sequence, previous_shape, layout.shape);
  for (int i = 0; i < frame_length; ++i) prediction[i] *= 8;
  zaacd_tns_encode_frame(channel.stream, prediction);

  for_each_band(layout, [&](int band, int first, int width) {
    // The band limit is tested first, as it guards the index into `used`.
    if (band >= LtpData::max_bands || !ltp.used[band]) return;
    for (int i = first; i < first + width; ++i)
      channel.values[i] = wrap_add(channel.values[i], prediction[i]);
  });
}

int zaacd_ltp_update_x_rec(const RawBlock& block, const FilterBankState& filter_bank,
                           std::span<LtpHistory, max_ltp_channels> histories) {
  if (block.channel_count > max_ltp_channels) return ZAAC_MALFORMED;
  for (int slot = 0; slot < block.channel_count; ++slot) {
    int16_t* history = histories[slot].data();
    // The last frame must move down before the new one overwrites it. The final quarter is not
    // written, so its zeros stay.
    std::copy_n(history + frame_length, frame_length, history);
    kernel::to_biased_16bit(frame_length, block.channels[slot].values.data(), history + frame_length);
    kernel::to_biased_16bit(frame_length, filter_bank.slots[slot].samples.data(), history + 2 * frame_length);
  }
  return ZAAC_OK;
}

}  // namespace vemo::aac
