/*
 * Reads what comes before the subframes of a frame. For version 3 that is an optional length, the
 * cutting of each channel into subframes, a mixing matrix, a gain and the trims; for the other
 * versions it is two subframe sizes, and only in the first frame of a packet. Subframe sizes go
 * straight into each channel's sfrm_cfg, while the rest is collected in a local header and stored
 * in audio.frame once the commit has succeeded.
 */
#include "wma/frame_header.h"

#include <algorithm>

#include "wma/subframe.h"

namespace vemo::wma {
namespace {

// Versions 1 and 2 send each size one subframe ahead, and repeat the two that a decoder needs to begin.
Status read_first_sizes(zwmad_audio_obj& audio, BitInput& bits) {
  const int size_before = read_standard_size(audio.stream, bits);
  const int first_size = read_standard_size(audio.stream, bits);
  WMA_TRY(bits.commit());
  if (size_before == 0 || first_size == 0) return Status::corrupt;
  for (zwmad_ch_info& channel : audio.channels()) {
    channel.sfrm_cfg.size_before = size_before;
    channel.sfrm_cfg.sizes[0] = static_cast<int16_t>(first_size);
  }
  return Status::ok;
}

int read_v3_size(const StreamParams& stream, BitInput& bits) {
  // Lossless sizes are multiples of the smallest: a field of 2 means three times min_sfrm_size.
  if (stream.coding == Coding::lossless) {
    return stream.min_sfrm_size * (bits.number(zwmad_log2(stream.max_sfrm - 1) + 1) + 1);
  }
  const int width = zwmad_log2(zwmad_log2(stream.max_sfrm)) + 1;
  // For these two limits a flag tells whether the frame is split at all, and the shorter field
  // then starts at a shift of 1. With max_sfrm 16 and a frame of 2048, a flag of 1 and a field of
  // 2 give 2048 >> 3 = 256.
  const bool is_escaped = stream.max_sfrm == 4 || stream.max_sfrm == 16;
  if (!is_escaped) return stream.frame_size >> bits.read(width);
  return bits.flag() ? stream.frame_size >> (bits.read(width - 1) + 1) : stream.frame_size;
}

// Gives one more subframe to some of the channels that have been cut up to `fill`.
Status read_split(zwmad_audio_obj& audio, BitInput& bits, int fill, bool is_shared) {
  const StreamParams& stream = audio.stream;
  std::array<zwmad_sfrm_cfg*, max_channels> takers{};
  int count = 0;
  for (zwmad_ch_info& channel : audio.channels()) {
    if (channel.sfrm_cfg.fill == fill) takers[count++] = &channel.sfrm_cfg;
  }
  // If only the smallest subframe still fits, there is nothing to choose: neither channel flags
  // nor a size are read, and every channel at `fill` takes it.
  const bool is_forced = stream.frame_size - fill == stream.min_sfrm_size;
  if (!is_shared && !is_forced && count > 1) {
    const int candidates = std::exchange(count, 0);
    for (int i = 0; i < candidates; ++i) {
      // The list is compacted in place, which works because `count` never passes `i`.
      if (bits.flag()) takers[count++] = takers[i];
    }
  }

  const int size = is_forced ? stream.min_sfrm_size : read_v3_size(stream, bits);
  // With no taker the lowest fill would not move and the loop in read_tiling would not end.
  if (size < stream.min_sfrm_size || size > stream.frame_size || count == 0) return bits.corrupt();
  for (zwmad_sfrm_cfg* cut : std::span(takers).first(count)) {
    if (cut->count == max_subframes) return bits.corrupt("We encountered a bitstream corruption!\n");
    cut->sizes[cut->count++] = static_cast<int16_t>(size);
    cut->fill += size;
    if (cut->fill > stream.frame_size) return bits.corrupt(bad_structure_text);
  }
  return Status::ok;
}

Status read_tiling(zwmad_audio_obj& audio, BitInput& bits) {
  const int frame_size = audio.stream.frame_size;
  for (zwmad_ch_info& channel : audio.channels()) channel.sfrm_cfg.count = channel.sfrm_cfg.fill = 0;
  // The flag is in the stream only if subframes may vary; otherwise no bit is read and all
  // channels are cut alike.
  const bool is_shared = !audio.stream.var_sfrm() || bits.flag();
  for (int fill = 0; fill < frame_size;) {
    WMA_TRY(read_split(audio, bits, fill, is_shared));
    fill = frame_size;
    // The channel that is furthest behind is served next. If, of two channels, the first takes
    // 2048 and the second 1024, fill stays at 0 until the second has its share, then goes to 1024,
    // and the second alone is cut again.
    for (const zwmad_ch_info& channel : audio.channels()) fill = std::min(fill, channel.sfrm_cfg.fill);
  }
  for (zwmad_ch_info& channel : audio.channels()) {
    channel.sfrm_cfg.fill = 0;
    // This entry follows the last size, so `sizes` is written at index `count` as well.
    channel.sfrm_cfg.sizes[channel.sfrm_cfg.count] = static_cast<int16_t>(frame_size);
  }
  return Status::ok;
}

constexpr uint32_t five_one_speakers = 0x3F;

// For 5.1: the centre is made of the front pair.
constexpr MixingMatrix default_mixing = [] {
  MixingMatrix matrix{};
  // Channel 2 is left out of the diagonal, so its own samples are discarded in favour of half of
  // channel 0 plus half of channel 1.
  for (const int c : {0, 1, 3, 4, 5}) matrix[c][c] = 1 << 30;
  matrix[2][0] = matrix[2][1] = 1 << 29;
  return matrix;
}();

std::optional<MixingMatrix> read_mixing_matrix(const StreamParams& stream, BitInput& bits) {
  if (stream.coding == Coding::lossless || stream.channels < 2 || !bits.flag()) return std::nullopt;
  // The first flag announces a matrix and the second says whether its values follow. Without them
  // only 5.1 gets a default; other layouts are left unmixed.
  if (!bits.flag()) {
    if (stream.channels == 6 && stream.channel_mask == five_one_speakers) return default_mixing;
    return std::nullopt;
  }
  MixingMatrix matrix{};
  for (int row = 0; row < stream.channels; ++row) {
    // Values count in negative eighths: -4 becomes 4 << 27 = 2^29, or 0.5 in Q30.
    for (int column = 0; column < stream.channels; ++column)
      matrix[row][column] = -bits.signed_number(4) << 27;
  }
  return matrix;
}

void read_trim(const StreamParams& stream, BitInput& bits, FrameHeader& header) {
  const auto read_count = [&] { return bits.number(zwmad_log2(2 * stream.frame_size)) >> stream.rate_shift; };
  if (!bits.flag()) return;
  if (bits.flag()) header.skip_start = read_count();
  // The flag is kept apart from the count, so an end trim of 0 still marks the last frame.
  header.is_last = bits.flag();
  if (header.is_last) header.skip_end = read_count();
}

Status read_v3_header(zwmad_audio_obj& audio, BitInput& bits) {
  const StreamParams& stream = audio.stream;
  FrameHeader header;
  if (stream.len_prefix) header.length = bits.read(zwmad_log2(stream.packet_bits) + 1);
  WMA_TRY(read_tiling(audio, bits));
  // This must be copied before audio.frame is replaced below. As that happens only after the
  // commit, a failed read leaves the previous matrix in place for another attempt; read_tiling
  // likewise starts by clearing its counts.
  header.mix_prev = audio.frame.mix_cur;
  header.mix_cur = read_mixing_matrix(stream, bits);
  if (stream.drc) header.drc_gain = static_cast<uint8_t>(bits.read(8));
  read_trim(stream, bits, header);
  WMA_TRY(bits.commit());
  audio.frame = header;
  return Status::ok;
}

}  // namespace

Status zwmad_vld_dec_hdr_frm(zwmad_audio_obj& audio, BitInput& bits, bool is_first_of_packet) {
  if (audio.stream.version == 3) return read_v3_header(audio, bits);
  return is_first_of_packet ? read_first_sizes(audio, bits) : Status::ok;
}

}  // namespace vemo::wma
