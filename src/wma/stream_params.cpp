/*
 * Checks a stream descriptor against the supported limits and derives the fixed parameters of
 * decoding from it. The check has to come first, since the derivation divides by the sample rate
 * and the channel count. The common fields and a nominal frame size are set before the version's
 * own framing, which may rescale that size. The subframe sizes and band layouts follow last,
 * because they rest on the final frame size and subframe limit.
 */
#include "wma/stream_params.h"

#include "vemo/media_type.h"

namespace vemo::wma {
namespace {

constexpr std::array<int, 4> zwmad_tbl_version_by_tag = {1, 2, 3, 3};

// The encode options of versions 1 and 2 that shape the frames.
constexpr uint32_t option_superframes = 0x02;
constexpr uint32_t option_variable_subframes = 0x04;

// Those of version 3.
constexpr uint32_t option_lossless = 0x01;
constexpr uint32_t option_length_prefix = 0x40;
constexpr uint32_t option_drc = 0x80;
constexpr uint32_t option_lpc_syntax = 0x100;
// Bits 9 to 12, 14 and 15: any of them makes a version 3 stream unsupported.
constexpr uint32_t unknown_options = 0xDE00;

// The fields of the options. Versions 1 and 2 have two bits of the first, version 3 three.
constexpr int subframe_exponent(uint32_t enc_opts, int width) {
  // The shift binds tighter than the mask, so the field starts at bit 3: options of 0x38 give 3
  // with a width of 2, and 7 with a width of 3.
  return static_cast<int>(enc_opts >> 3 & low_mask(width));
}
constexpr int v3_frame_size_code(uint32_t enc_opts) { return static_cast<int>(enc_opts >> 1 & 3); }

int version_of(const zwmad_initdsc& descriptor) {
  // The subtraction is unsigned: a tag below the first wraps to a huge index, fails the bound and
  // yields version 0.
  const uint32_t index = descriptor.format_tag - ZCMN_FORMAT_WMA_V1;
  return index < zwmad_tbl_version_by_tag.size() ? zwmad_tbl_version_by_tag[index] : 0;
}

bool is_within(uint32_t value, uint32_t lowest, uint32_t highest) {
  return value >= lowest && value <= highest;
}

// Version 1 keeps 1024 up to 32000 Hz, where the others go to 2048 above 22050 Hz.
int nominal_frame_size(int version, int sample_rate) {
  if (sample_rate <= 16000) return 512;
  if (sample_rate <= (version == 1 ? 32000 : 22050)) return 1024;
  return sample_rate <= 48000 ? 2048 : 4096;
}

void derive_standard_framing(StreamParams& stream) {
  stream.coding = Coding::standard;
  stream.channel_mask = (stream.channels == 1 ? mono_layout : stereo_layout).mask;
  // A frame must be worth at least one bit.
  const uint64_t bits_per_sec = uint64_t{stream.bytes_per_sec} * 8;
  // The bits of a frame are rounded to nearest. At 1 byte per second and 48000 Hz, 2048 samples
  // round to 0 and 4096 to 1, so the size doubles once. The loop ends because is_acceptable rules
  // out a zero byte rate.
  while ((bits_per_sec * stream.frame_size + stream.sample_rate / 2) / stream.sample_rate == 0) {
    stream.frame_size *= 2;
  }

  stream.superframes = stream.enc_opts & option_superframes;
  if (stream.superframes && (stream.enc_opts & option_variable_subframes)) {
    const int fewest = stream.bytes_per_sec / stream.channels < 4000 ? 2 : 8;
    // The cap keeps subframes at 128 samples or more: for a frame of 2048, 8 << 3 would be 64
    // subframes, but 16 is the limit.
    stream.max_sfrm = std::min(fewest << subframe_exponent(stream.enc_opts, 2), stream.frame_size / 128);
  }
  stream.coef_start_frame = stream.version == 1 ? 3 : 0;
  // The top 9 percent of the spectrum is not coded: 2048 - 184 = 1864.
  stream.coef_end_frame = stream.frame_size - stream.frame_size * 9 / 100;
  const float frame_bytes = static_cast<float>(stream.frame_size) * stream.bits_per_sample_w / 8;
  stream.hdr_off_bits = zwmad_log2(roundf_1(frame_bytes)) + 2;
}

void derive_v3_framing(const zwmad_initdsc& descriptor, StreamParams& stream) {
  const bool is_lossless =
      descriptor.format_tag == ZCMN_FORMAT_WMA_LOSSLESS || (stream.enc_opts & option_lossless);
  stream.coding = is_lossless ? Coding::lossless : Coding::pro;
  stream.channel_mask = descriptor.channel_mask;
  // The output is halved for lossy streams above 48000 Hz unless the descriptor asks for the full
  // rate.
  stream.rate_shift = !is_lossless && descriptor.full_rate == 0 && stream.sample_rate > 48000;

  constexpr int frame_exponents[] = {0, 1, -1, -2};
  // The codes scale the nominal size by 1, 2, 1/2 and 1/4, so 2048 becomes 2048, 4096, 1024 or
  // 512.
  stream.frame_size = shift_signed(stream.frame_size, frame_exponents[v3_frame_size_code(stream.enc_opts)]);
  stream.superframes = true;
  // Three bits allow up to 128 subframes, hence 8 size levels, which is just what band_tables can
  // hold.
  stream.max_sfrm = 1 << subframe_exponent(stream.enc_opts, 3);
  stream.coef_end_frame = stream.frame_size;
  stream.hdr_off_bits = zwmad_log2(stream.packet_bits) + 1;
  stream.len_prefix = stream.enc_opts & option_length_prefix;
  stream.drc = stream.enc_opts & option_drc;
  stream.lpc_syntax = stream.enc_opts & option_lpc_syntax;
}

}  // namespace

bool is_acceptable(const zwmad_initdsc& descriptor) {
  const int version = version_of(descriptor);
  if (version == 0 || descriptor.platform != 0 || descriptor.bytes_per_sec == 0 ||
      !is_within(descriptor.block_align, 1, ZWMAD_MAX_PAYLOAD)) {
    return false;
  }
  // Versions 1 and 2 are limited to 16-bit mono or stereo, and the output fields must be zero, as
  // no conversion can be requested.
  if (version < 3) {
    return descriptor.interleaved == 1 && descriptor.out_channels == 0 && descriptor.out_bytes == 0 &&
           is_within(descriptor.sample_rate, 1, 48000) && descriptor.bits_per_sample == 16 &&
           is_within(descriptor.channels, 1, 2);
  }
  return descriptor.out_channels <= 2 &&
         (descriptor.out_bytes == 0 || is_within(descriptor.out_bytes, 2, 3)) &&
         is_within(descriptor.sample_rate, 1, 96000) &&
         (descriptor.bits_per_sample == 16 || descriptor.bits_per_sample == 24) &&
         is_within(descriptor.channels, 1, max_channels);
}

Status derive_stream_params(const zwmad_initdsc& descriptor, StreamParams& stream) {
  stream.version = version_of(descriptor);
  stream.sample_rate = static_cast<int>(descriptor.sample_rate);
  stream.channels = static_cast<int>(descriptor.channels);
  stream.bits_per_sample = static_cast<int>(descriptor.bits_per_sample);
  stream.bytes_per_sec = descriptor.bytes_per_sec;
  // An average per channel: 16000 bytes per second in stereo at 44100 Hz gives 128000 / 88200,
  // about 1.45 bits.
  stream.bits_per_sample_w =
      static_cast<float>(stream.bytes_per_sec) * 8 / static_cast<float>(stream.sample_rate * stream.channels);
  stream.enc_opts = descriptor.enc_opts & 0xFFFF;
  stream.adv_opts = descriptor.adv_opts & 0xFFFF;
  stream.adv_opts2 = descriptor.adv_opts2;
  stream.block_align = static_cast<int>(descriptor.block_align);
  stream.packet_bits = 8 * stream.block_align;
  stream.frame_size = nominal_frame_size(stream.version, stream.sample_rate);

  if (stream.version < 3) {
    derive_standard_framing(stream);
  } else {
    derive_v3_framing(descriptor, stream);
    // An odd sample rate has no whole half to put out.
    const bool is_uneven_half = stream.rate_shift != 0 && stream.sample_rate % 2 != 0;
    if (is_uneven_half || (stream.enc_opts & unknown_options)) return Status::unsupported;
  }

  stream.adj_frame = stream.frame_size >> stream.rate_shift;
  stream.min_sfrm_size = stream.frame_size / stream.max_sfrm;
  // One level for each halving: 16 subframes in a frame of 2048 make 5 levels, from 2048 down to
  // 128. Version 1 gets a layout for the whole frame alone.
  stream.size_levels = stream.version == 1 ? 1 : zwmad_log2(stream.max_sfrm) + 1;
  for (int level = 0; level < stream.size_levels; ++level) {
    stream.band_tables[level] =
        make_band_layout(stream.version, stream.sample_rate, stream.frame_size >> level);
  }
  return Status::ok;
}

}  // namespace vemo::wma
