/*
 * Turns a stream's option words into the set of layers it may use, the channel layout that comes
 * out and the size of the buffer for plus bits. The layout has to be found first, since
 * zwmadp_init_plus_params tests its channel count, and plus_bits_size needs the finished options.
 */
#include "wma/pro/plus_options.h"

namespace vemo::wma::pro {
namespace {

// The advanced options of the tiled form.
constexpr uint32_t option_base_plus = 0x1;
constexpr uint32_t option_recon_fex = 0x2;
constexpr uint32_t option_channel_extension = 0x4;

PlusMode plus_mode_of(uint32_t adv_opts) {
  using enum PlusMode;
  // Bits 13 to 15 are the index: 0x2000 gives 1, tiled_v2, and 0x8000 gives 4, the simple form.
  constexpr PlusMode modes[] = {none, tiled_v2,         tiled_v3, none, frequency_ext_v1,
                                none, frequency_ext_v1, none};
  return modes[adv_opts >> 13 & 7];
}

}  // namespace

ChannelLayout zwmadp_adjust_ch_for_cx(uint32_t adv_opts, uint32_t adv_opts2, ChannelLayout coded) {
  // This comparison relies on the tiled forms being the last values of PlusMode.
  if (plus_mode_of(adv_opts) < PlusMode::tiled_v2 || !(adv_opts & option_channel_extension)) return coded;
  const ChannelLayout layouts[] = {coded,     stereo_layout, {3, 0x7},   {4, 0x33},
                                   {5, 0x37}, {6, 0x3F},     {6, 0x60F}, {8, 0xFF}};
  return layouts[adv_opts2 & 7];
}

Status zwmadp_init_plus_params(uint32_t adv_opts, ChannelLayout decoded, PlusOptions& options) {
  options.plus_mode = plus_mode_of(adv_opts);
  options.fex_v1 = options.plus_mode == PlusMode::frequency_ext_v1;
  options.plus_v2 = options.plus_mode >= PlusMode::tiled_v2;
  options.plus_present = options.fex_in_frame = options.plus_mode != PlusMode::none;
  // The simple form has none of the tools below, whose flags keep their default of false.
  if (!options.plus_v2) return Status::ok;
  options.fex_enabled = adv_opts & option_recon_fex;
  options.chex_enabled = (adv_opts & option_channel_extension) && decoded.count > 1;
  options.base_plus_enabled = adv_opts & option_base_plus;
  options.recon_proc_used = options.fex_enabled || options.chex_enabled;
  return decoded.count > 2 ? Status::unsupported : Status::ok;
}

uint64_t plus_bits_size(const StreamParams& stream, const PlusOptions& options) {
  constexpr int64_t longest_field = 1 << 15;  // bits, by the syntax of its length
  const float seconds = static_cast<float>(6 * stream.frame_size) / static_cast<float>(stream.sample_rate);
  int64_t bits =
      std::max(stream.packet_bits, roundf_1(1 + seconds * static_cast<float>(stream.bytes_per_sec) * 8));
  if (options.base_plus_enabled) {
    bits = std::max<int64_t>(bits, stream.frame_size < 1024   ? 15920
                                   : stream.frame_size < 2048 ? 32304
                                                              : 65072);
  }
  // Capped first, then rounded up to whole 32-bit words: 32304 bits take 1010 words, or 4040
  // bytes.
  return (std::min(bits, longest_field) + 31) / 32 * 4;
}

}  // namespace vemo::wma::pro
