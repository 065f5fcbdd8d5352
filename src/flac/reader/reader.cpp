/*
 * Opens a FLAC file, works out its duration and seeks in it by frame number. open() reads the
 * metadata, prepares the frame finder from it and looks for the first frame; describe() then fills
 * the info that seeking relies on. seek() turns a time into a frame number and lets search()
 * narrow a range of bytes around it. The frame finder works from the position of file_, which
 * search() moves, so seek() sets it again at the end.
 */
#include "flac/reader/reader.h"

#include <algorithm>
#include <cstdlib>

#include "common/fixed_point.h"
#include "common/units.h"

namespace vemo::flac {
namespace {

constexpr int32_t open_mode = 0x12;  // read-only; the upper bits are hints to the file layer

// Interpolation is quick where frames are of a size, but creeps where they are not.
constexpr int probes_per_bisection = 3;

// A frame's largest block stored verbatim: its samples, a side channel's extra bit, the frame header, a
// subframe header for each channel and the CRC-16.
uint64_t verbatim_frame_size(const FlacStreamInfo& stream) {
  constexpr uint64_t crc_size = 2;
  // For 4096 samples of 2 channels at 16 bits this is 4096 * 33 = 135168 bits, or 16896 bytes.
  const uint64_t sample_bits =
      uint64_t{stream.max_block_size} * (uint64_t{stream.channels} * stream.bits + 1);
  return (sample_bits + 7) / 8 + CodedHeader::max_size + stream.channels + crc_size;
}

}  // namespace

int Reader::open(const zcmn_mfal& table, int64_t duration_hint) {
  switch (file_.create(table, {.open_mode = open_mode})) {
    case BufferedFile::Opened::no_memory: return ZFLACFD_NO_MEMORY;
    case BufferedFile::Opened::cannot_open: return ZFLACFD_CANNOT_OPEN;
    default: break;
  }
  if (const int result = zflacfd_check_flac(file_); result != ZFLACFD_OK) return result;
  if (const int result = zflacfd_parse_meta(file_, metadata_); result != ZFLACFD_OK) return result;
  const FlacStreamInfo& stream = metadata_.stream;
  if (!frames_.prepare(stream.frame_size_limit(), verbatim_frame_size(stream))) return ZFLACFD_NO_MEMORY;

  const std::optional<Frame> first = next_frame();
  // A hint of 0 means that none was given; any other value spares the search for the last frame.
  const std::optional<int64_t> duration = duration_hint != 0 ? duration_hint : find_duration();
  if (!first || !duration) return ZFLACFD_MALFORMED;
  // describe() measures the audio from this place, so it must be set first.
  first_frame_ = {first->position, first->number};
  describe(*duration);
  return ZFLACFD_OK;
}

std::optional<int64_t> Reader::find_duration() {
  const FlacStreamInfo& stream = metadata_.stream;
  if (stream.total_samples != 0) {
    return rescale(static_cast<int64_t>(stream.total_samples), ticks_per_second, stream.sample_rate);
  }
  const std::optional<FramePlace> last = frames_.last_frame();
  // Numbers count from 0, so the last frame ends where the next would start. It counts as a full
  // block.
  return last ? std::optional(start_of(last->number + 1)) : std::nullopt;
}

void Reader::describe(int64_t duration) {
  const FlacStreamInfo& stream = metadata_.stream;
  const int64_t data_size = frames_.data_end() - first_frame_.position;
  // The tags pointer leads into metadata_, so it is of use only while this Reader lives.
  info_ = {.format = ZCMN_FORMAT_FLAC,
           .max_frame_size = static_cast<int32_t>(stream.frame_size_limit()),
           .sample_rate = static_cast<int32_t>(stream.sample_rate),
           .bits = stream.bits,
           .channels = stream.channels,
           .seekable = 1,
           .bytes_per_second = saturate<int32_t>(rescale(data_size, ticks_per_second, duration)),
           .total_samples = stream.total_samples,
           .min_block_size = stream.min_block_size,
           .max_block_size = stream.max_block_size,
           .min_frame_size = stream.min_frame_size,
           .duration = duration,
           .tags = metadata_.has_tags ? &metadata_.tags : nullptr};
}

int64_t Reader::start_of(int64_t frame_number) const {
  const FlacStreamInfo& stream = metadata_.stream;
  return rescale(frame_number * stream.max_block_size, ticks_per_second, stream.sample_rate);
}

int Reader::seek(int64_t target, int64_t& reached) {
  const std::optional<FramePlace> last = frames_.last_frame();
  if (!last) return frames_.is_stopped() ? ZFLACFD_END : ZFLACFD_MALFORMED;
  // 10 seconds at 44100 Hz are 441000 samples, which in blocks of 4096 come to about 107.7 frames.
  const int64_t wanted = rescale(target, info_.sample_rate, info_.max_block_size * ticks_per_second);
  const FramePlace found = wanted <= first_frame_.number
                               ? first_frame_
                               : search(wanted, first_frame_, {frames_.data_end(), last->number + 1});
  // A stop ends the search early with whatever place it had, so that place is not used.
  if (frames_.is_stopped()) return ZFLACFD_END;
  if (!file_.setpos(found.position)) return ZFLACFD_MALFORMED;
  reached = start_of(found.number);
  return ZFLACFD_OK;
}

// A frame within one of `wanted`, or else the last one found before it. `low` is a frame before the wanted
// one, which starts before `high`. Probes lie strictly between the two, so each one narrows the range.
FramePlace Reader::search(int64_t wanted, FramePlace low, FramePlace high) {
  const int64_t mean_frame_size = rescale(info_.bytes_per_second, info_.max_block_size, info_.sample_rate);
  int64_t step = rescale(wanted, mean_frame_size, 1);
  for (int probes = 1; high.position - low.position > 1 && !frames_.is_stopped(); ++probes) {
    // The loop runs only while the range exceeds 1, which keeps the clamp's lower bound from
    // passing its upper one.
    const int64_t probe = low.position + std::clamp<int64_t>(step, 1, high.position - low.position - 1);
    file_.setpos(probe);
    const std::optional<Frame> frame = frames_.zflacfd_find_frm(high.position);
    if (frame && std::abs(frame->number - wanted) <= 1) return {frame->position, frame->number};
    if (frame && frame->number < wanted) {
      low = {frame->position, frame->number};
    } else {
      // The finder met no frame between the probe and the one it returned, so the range can end at
      // the probe. If it found none, the old number stays as the upper bound.
      high = {probe, frame ? frame->number : high.number};
    }
    const int64_t range = high.position - low.position;
    // With 900000 bytes between frames 100 and 200, frame 130 is sought 270000 bytes in.
    step = probes % probes_per_bisection == 0 ? range / 2
                                              : rescale(range, wanted - low.number, high.number - low.number);
  }
  return low;
}

}  // namespace vemo::flac
