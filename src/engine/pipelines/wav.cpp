/*
 * Feeds WAV files to the engine as blocks of 16-bit PCM. open_source gives a worker a reader that
 * fetches blocks and a decoder that merely thins each one to its first channel. The extract
 * function hands analyse a worker body, which has measure_segment draw its windows through
 * vemo_wav_get_frm. The table at the end offers open, close and extract to the engine.
 */
#include "vemo/wav.h"

#include "engine/pipeline.h"

namespace vemo::engine {
namespace {

constexpr int max_block_bytes = 16384;

struct WavReader final : Reader {
  int seek(int64_t target, int64_t& reached) override { return zwavd_seek(file.get(), &target, &reached); }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zwavd_get_frm(file.get(), buffer.data(), buffer.size(), &frame.length, &frame.start, &frame.end);
  }

  Scoped<zwavd_ctx, zwavd_delete> file;
};

// The blocks are PCM already: only the channel that is measured needs to be copied.
struct PcmCopier final : Decoder {
  PcmCopier(int block_bytes, int its_channels)
      : Decoder({"keep_first_channel", ZCMN_MT_FILE_WAV, block_bytes, block_bytes}), channels(its_channels) {}

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    const auto* block = reinterpret_cast<const int16_t*>(input.data);
    // Counts change unit twice: bytes to samples going in, samples to bytes coming out. A stereo
    // block of 16384 bytes is 8192 samples, of which 4096 are kept, so 8192 bytes are reported.
    pcm.bytes[0] =
        2 * keep_first_channel(block, input.count / 2, channels, static_cast<int16_t*>(pcm.data[0]));
    // One channel, whatever the file has, or the samples would be thinned a second time further
    // on.
    pcm.channels = 1;
    return {0, true};
  }

  void reset() override {}

  const int channels;
};

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<WavReader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  zwavd_info info = {};
  int32_t error = 0;
  reader->file.reset(zwavd_create(&table, &info, &error));
  if (!reader->file || error == ZWAVD_FILE_ERROR) return VEMO_CANNOT_OPEN;

  // A block holds whole sample frames, or the first channel would move from block to block.
  const int frame_bytes = 2 * info.channels;
  // This has to come before the division below, which a file that claims no channels would turn
  // into a division by zero.
  if (info.media_type != ZCMN_MT_PCM || info.bits != 16 || frame_bytes < 1 || frame_bytes > max_block_bytes) {
    return VEMO_UNSUPPORTED;
  }
  // Rounds the block down to whole sample frames: with 6 channels a frame is 12 bytes, and 16384 /
  // 12 * 12 gives 16380.
  if (!emplace<PcmCopier>(source.decoder, max_block_bytes / frame_bytes * frame_bytes, info.channels)) {
    return VEMO_NO_MEMORY;
  }
  source.sample_rate = info.sample_rate;
  source.duration = info.duration;
  return check_sample_rate(info.sample_rate, 1, 48000);
}

int vemo_wav_open(vemo_ctx* context) { return open_workers(context, open_source); }

void vemo_wav_close(vemo_ctx* context) { close_workers(context); }

int vemo_wav_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {"zwavd_get_frm"});
}

void* _vemo_mtproc_extfeature_wav_p(void* worker) { return measure_segment(worker, vemo_wav_get_frm); }

// With nothing to decode, one worker is as fast as the file can be read.
void* vemo_wav_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOWAVEXTP",
                           .worker_body = _vemo_mtproc_extfeature_wav_p,
                           .worker_name = "_vemo_mtproc_extfeature_wav_p",
                           .single_segment = true});
}

}  // namespace

const Pipeline wav_pipeline = {vemo_wav_open, vemo_wav_close, vemo_wav_extract_p};

}  // namespace vemo::engine
