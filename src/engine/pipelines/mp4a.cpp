/*
 * Plays the audio track of an MP4 file through the AAC or the MPEG audio decoder, whichever the
 * track's format calls for, and offers this as mp4a_pipeline. open_source opens the file, then its
 * first audio track, and leaves the choice and the checks to open_decoder. Seeking normally relies
 * on the file module. In a fragmented file where that finds nothing, the reader goes through the
 * track from its start.
 */
#include "common/log.h"
#include "engine/pipeline.h"
#include "engine/pipelines/aac_decoder.h"
#include "engine/pipelines/mpeg_audio_decoder.h"
#include "vemo/mp4.h"

namespace vemo::engine {
namespace {

struct Mp4Reader final : Reader {
  int seek(int64_t target, int64_t& reached) override {
    const int result = zmp4fds_seek(stream.get(), &target, &reached, ZMP4FDS_SEEK_TIME);
    // Other failures are returned as they are, since reading from the start would not answer them.
    return result == ZMP4FD_NOT_FOUND && is_fragmented ? read_up_to(target, reached) : result;
  }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zmp4fds_get_frm(stream.get(), buffer.data(), buffer.size(), &frame.length, &frame.start,
                           &frame.end);
  }

  // For fragments that no index leads to. Without this, all workers but the first would stay silent.
  int read_up_to(int64_t target, int64_t& reached) {
    constexpr int64_t start = 0;
    Buffer<uint8_t> dropped;
    if (!dropped.allocate(max_aac_frame_bytes)) return ZMP4FD_NO_MEMORY;
    int result = zmp4fds_seek(stream.get(), &start, &reached, ZMP4FDS_SEEK_TIME);
    // Each turn asks for the next frame's times with no buffer, and the loop's last clause then
    // reads that frame to drop it. With frames of 1000 ticks and a target of 5000, the frame
    // ending at 5000 is dropped. The next one ends at 6000 and stops the loop unread, with
    // `reached` at 5000, so it is the first that the worker gets. If the track ends earlier, the
    // end code is returned.
    for (FrameInfo frame; result == ZMP4FD_OK; result = read(dropped, frame)) {
      // Tested for every frame, because a far target can mean reading much of the file.
      if (is_quitting()) return ZMP4FD_NOT_FOUND;
      result = zmp4fds_get_frm(stream.get(), nullptr, 0, &frame.length, &reached, &frame.end);
      if (result != ZMP4FD_OK || frame.end > target) break;
    }
    return result;
  }

  Scoped<zmp4fd_ctx, zmp4fd_delete> file;
  // Declared after the file it was opened on, and therefore closed before it.
  Scoped<zmp4fds_ctx, zmp4fds_close> stream;
  bool is_fragmented = false;
};

int get_mp4_audiostream(const zmp4fd_file_info& info) {
  return first_audio_stream(info.kinds, info.track_count);
}

// The track's AudioSpecificConfig, into `config`; empty when it has none.
int read_audio_config(zmp4fds_ctx* stream, Buffer<uint8_t>& config) {
  uint32_t length = 0;
  // A first call without a buffer asks only for the length. A track without a configuration is no
  // error: check_stream accepts an empty one.
  if (zmp4fds_get_format(stream, nullptr, &length) != ZMP4FD_OK || length == 0) return VEMO_OK;
  if (!config.allocate(length)) return VEMO_NO_MEMORY;
  // A failed second call must not leave a half-filled buffer, which would be checked as if it were
  // a configuration.
  if (zmp4fds_get_format(stream, config.data(), &length) != ZMP4FD_OK) config.reset();
  return VEMO_OK;
}

int open_decoder(zmp4fds_ctx* stream, const zmp4fds_aud_info& audio, Source& source) {
  // An MP3 track needs no configuration, and its rate comes from the track's description.
  if (audio.format == ZCMN_FORMAT_MP3) {
    if (const int result = MpegAudioDecoder::open(source); result != VEMO_OK) return result;
    source.sample_rate = audio.sample_rate;
    return check_sample_rate(audio.sample_rate, 1, MpegAudioDecoder::max_sample_rate);
  }
  if (audio.format != ZCMN_FORMAT_AAC) {
    log_line(LogKind::failure, "vemo_mp4a_open() is failed. unsupported fourcc(%ld)\n",
             static_cast<long>(static_cast<int32_t>(audio.format)));
    return VEMO_UNSUPPORTED;
  }
  Buffer<uint8_t> config;
  if (const int result = read_audio_config(stream, config); result != VEMO_OK) return result;
  if (const int result = AacDecoder::check_stream(Bytes(config.data(), config.size()))) return result;
  const int result = AacDecoder::open(source, audio.sample_rate, audio.channels);
  // Only the rate check in AacDecoder::open gives this code, and by then it has set
  // source.sample_rate, so the log line has a value to show. A refusal by check_stream has
  // returned above with its own log line.
  if (result == VEMO_UNSUPPORTED) {
    log_line(LogKind::failure,
             "vemo_mp4a_open() is failed. unsupported sample rate (aacf hz:%d, aacd hz:%d)\n",
             audio.sample_rate, source.sample_rate);
  }
  return result;
}

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<Mp4Reader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  zmp4fd_file_info info = {};
  reader->file.reset(zmp4fd_create(&table, 0, &info, nullptr));
  reader->stream.reset(zmp4fds_open(reader->file.get(), get_mp4_audiostream(info), nullptr));
  if (!reader->stream) return VEMO_CANNOT_OPEN;
  // Any brand but the plain one allows the slow search in seek. It still runs only when the normal
  // seek finds nothing.
  reader->is_fragmented = info.brand != ZMP4FD_BRAND_PLAIN;

  zmp4fds_aud_info audio = {};
  zmp4fds_get_info_aud(reader->stream.get(), &audio);
  source.duration = info.duration;
  return open_decoder(reader->stream.get(), audio, source);
}

int vemo_mp4a_open(vemo_ctx* context) { return open_workers(context, open_source); }

void vemo_mp4a_close(vemo_ctx* context) {
  // Workers first, so that an MP3 track's decoders are deleted before their library is released.
  close_workers(context);
  zmp123_deinit();
}

int vemo_mp4a_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {"zmp4fds_get_frm"});
}

void* _vemo_mtproc_extfeature_mp4a_p(void* worker) { return measure_segment(worker, vemo_mp4a_get_frm); }

void* vemo_mp4a_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOMP4AEXTP",
                           .worker_body = _vemo_mtproc_extfeature_mp4a_p,
                           .worker_name = "_vemo_mtproc_extfeature_mp4a_p"});
}

}  // namespace

const Pipeline mp4a_pipeline = {vemo_mp4a_open, vemo_mp4a_close, vemo_mp4a_extract_p};

}  // namespace vemo::engine

// Reads the track's next frame to learn its rate, which moves the stream on. Gives -1 on failure.
int vemo_mp4aac_get_hz(zmp4fds_ctx* stream, zaacd_ctx* decoder) {
  return vemo::engine::next_aac_frame_rate(
      [&](auto... arguments) { return zmp4fds_get_frm(stream, arguments...); }, decoder);
}
