/*
 * Joins the Ogg reader to a Vorbis decoder with mono output, and offers the pair as ogg_pipeline.
 * open_source opens the file and its first audio stream, makes sure that the stream is Vorbis, and
 * feeds the stream's headers to the decoder before a worker gets it. The Vorbis library is
 * initialised once before the workers open and released after they close.
 */
#include "vemo/ogg.h"

#include "engine/pipeline.h"
#include "vemo/vorbis.h"

namespace vemo::engine {
namespace {

constexpr int max_packet_bytes = 16384;

struct OggReader final : Reader {
  // A worker seeks before it reads, and its quit flag stays where it is: the seek hands it on once.
  int seek(int64_t target, int64_t& reached) override {
    watch_quit();
    return zoggds_seek(stream.get(), &target, &reached, ZOGGD_SEEK_TIME);
  }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zoggds_get_frm(stream.get(), buffer.data(), buffer.size(), &frame.length, &frame.start,
                          &frame.end);
  }

  // The stop check depends on the quit pointer, which adopt sets after open_source has returned,
  // so it cannot be handed on while opening.
  void watch_quit() {
    const zcmn_stop stop = stop_check();
    zoggds_set_stop(stream.get(), &stop);
  }

  Scoped<zoggd_ctx, zoggd_delete> file;
  // Opened on the file above and declared after it, so that it is closed first.
  Scoped<zoggds_ctx, zoggds_close> stream;
};

// Delivers the mix of a stereo pair, not its first channel.
struct VorbisDecoder final : Decoder {
  // The output is mono, so the PCM buffer holds one 16-bit value per sample. A change to stereo in
  // start would need twice the room here.
  VorbisDecoder()
      : Decoder(
            {"zvorbisd_decode", ZCMN_MT_VORBIS, max_packet_bytes, ZVORBISD_MAX_SAMPLES * sizeof(int16_t)}) {}

  // Must succeed before any audio packet is decoded, as Vorbis keeps its codebooks in the headers.
  bool start(std::span<uint8_t> headers) {
    const zvorbisd_cfg config = {1, ZVORBISD_CHANNELS_MONO, ZVORBISD_FORMAT_16, 0};
    handle.reset(zvorbisd_create(&config, nullptr));
    zcmn_bs_buf input = {headers.data(), static_cast<uint32_t>(headers.size()), 0, ZCMN_MT_VORBIS};
    // An empty buffer will do, since headers bring no sound.
    zcmn_pcm_buf pcm = {};
    // The handle is tested first because decode uses it.
    return handle && decode(input, pcm).result == ZVORBISD_OK;
  }

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    zcmn_dec_stat status = {};
    const int result = zvorbisd_decode(handle.get(), &input, &pcm, &status);
    return {result, status.has_pcm != 0};
  }

  void reset() override { zvorbisd_reset(handle.get()); }

  Scoped<zvorbisd_ctx, zvorbisd_delete> handle;
};

int get_ogg_audiostream(const zoggd_file_info& info) {
  return first_audio_stream(info.stream_kind, static_cast<int>(info.stream_count));
}

// The first call gives the size and the second fills the buffer. In contrast to the configuration
// of an MP4 track, headers that are absent or unreadable are a failure, because nothing could be
// decoded without them.
bool read_headers(const zoggds_ctx* stream, Buffer<uint8_t>& headers) {
  uint32_t size = 0;
  return zoggds_get_format(stream, nullptr, &size) == ZOGGD_OK && headers.allocate(size) &&
         zoggds_get_format(stream, headers.data(), &size) == ZOGGD_OK;
}

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<OggReader>(source.reader);
  auto* decoder = emplace<VorbisDecoder>(source.decoder);
  if (!reader || !decoder) return VEMO_NO_MEMORY;

  const int64_t no_duration_hint = 0;
  zoggd_file_info file = {};
  reader->file.reset(zoggd_create(&table, &no_duration_hint, &file, nullptr));
  reader->stream.reset(zoggds_open(reader->file.get(), get_ogg_audiostream(file), nullptr));
  zoggds_aud_info audio = {};
  Buffer<uint8_t> headers;
  // The order matters: the media type is known only after the stream's description has been read,
  // and headers are fetched only for Vorbis. Another codec in an Ogg file therefore ends in
  // VEMO_CANNOT_OPEN, not in VEMO_UNSUPPORTED.
  if (zoggds_get_info_aud(reader->stream.get(), &audio) != ZOGGD_OK || audio.media_type != ZCMN_MT_VORBIS ||
      !read_headers(reader->stream.get(), headers)) {
    return VEMO_CANNOT_OPEN;
  }
  if (!decoder->start(headers.span())) return VEMO_CODEC_FAILED;

  // Set only after the decoder has accepted the headers. The check that follows refuses 0 and
  // whatever is above 48000.
  source.sample_rate = static_cast<int32_t>(audio.sample_rate);
  source.duration = file.duration;
  return check_sample_rate(audio.sample_rate, 1, 48000);
}

int vemo_ogg_open(vemo_ctx* context) {
  // A failed init returns before any worker is opened.
  return zvorbis_init() == ZVORBISD_OK ? open_workers(context, open_source) : VEMO_CODEC_FAILED;
}

void vemo_ogg_close(vemo_ctx* context) {
  // Deletes the decoder handles while the library is still initialised.
  close_workers(context);
  zvorbis_deinit();
}

int vemo_ogg_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {.call = "zoggds_get_frm", .with_position = true});
}

void* _vemo_mtproc_extfeature_ogg_p(void* worker) { return measure_segment(worker, vemo_ogg_get_frm); }

void* vemo_ogg_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOOGGEXTP",
                           .worker_body = _vemo_mtproc_extfeature_ogg_p,
                           .worker_name = "_vemo_mtproc_extfeature_ogg_p"});
}

}  // namespace

const Pipeline ogg_pipeline = {vemo_ogg_open, vemo_ogg_close, vemo_ogg_extract_p};

}  // namespace vemo::engine
