/*
 * Reads WMA audio out of ASF files and decodes it for the engine. The reader delivers payloads of
 * one audio stream, and the decoder works through each in several calls. The two are tied
 * together: open_source lends the reader the decoder's handle, so that a payload ending in a cut
 * packet can reset the decoder before the next is read. The codec library is initialised before
 * the workers are opened and shut down after they are closed.
 */
#include "engine/pipelines/wma.h"

#include "common/bytes.h"
#include "engine/pipeline.h"

namespace vemo::engine {
namespace {

constexpr int input_maximum = ZWMAD_MAX_PCM;

uint32_t Get16Bit(const uint8_t* bytes) { return load_le<uint16_t>(bytes); }
uint32_t Get32Bit(const uint8_t* bytes) { return load_le<uint32_t>(bytes); }

int get_audiostream_num(const zwmfd_file_info& info) {
  return first_audio_stream(info.kind, info.stream_count);
}

// Any tag other than the two named here counts as the older type, even one that is not WMA at all.
// convert_initdsc turns such a tag away, so it has to succeed before a decoder is built from the
// descriptor.
zcmn_mt get_wma_mt(uint32_t format_tag) {
  const bool is_v3 = format_tag == ZCMN_FORMAT_WMA_PRO || format_tag == ZCMN_FORMAT_WMA_LOSSLESS;
  return is_v3 ? ZCMN_MT_WMA_V3 : ZCMN_MT_WMA;
}

struct AsfReader final : Reader {
  int seek(int64_t target, int64_t& reached) override {
    // The flag speaks of the payload read last, which the seek leaves behind.
    ends_in_cut_packet = false;
    return zwmfds_seek(stream.get(), &target, &reached, ZWMF_SEEK_TIME);
  }

  // The decoder takes its input as one run of packets, so the rest of a cut packet would be taken from the
  // next payload, and every packet after it would be misread. A payload is read once the one before is used
  // up, so the decoder can drop such a packet here.
  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    if (ends_in_cut_packet) zwmad_reset(decoder);
    const int result = zwmfds_get_frm(stream.get(), buffer.data(), buffer.size(), &frame.length, &frame.start,
                                      &frame.end, nullptr);
    // With a block_align of 1000, a payload of 2500 bytes ends 500 bytes into a packet and sets
    // the flag, while one of 3000 clears it. A failed read or the end of the data clears it too.
    ends_in_cut_packet = result == ZWMF_OK && frame.length % block_align != 0;
    return result;
  }

  // The stream is opened from the demuxer. Members are destroyed in reverse order, so the demuxer
  // has to stay declared first to outlive it.
  Scoped<zwmfd_ctx, zwmfd_delete> demuxer;
  Scoped<zwmfds_ctx, zwmfds_close> stream;
  // Borrowed from the WmaDecoder of the same source, and set once that exists. Until then
  // block_align is 1, which divides every length, so the flag stays false and read does not use
  // the null pointer.
  zwmad_ctx* decoder = nullptr;
  uint32_t block_align = 1;
  bool ends_in_cut_packet = false;
};

struct WmaDecoder final : Decoder {
  // The last trait is decodes_in_steps, which is why decode reports the bytes consumed. A codec
  // that cannot be created leaves the handle empty; the constructor cannot return that, so
  // open_source checks it.
  explicit WmaDecoder(const zwmad_initdsc& descriptor)
      : Decoder({"zwmad_decode", get_wma_mt(descriptor.format_tag), input_maximum, ZWMAD_MAX_PCM, true}),
        codec(zwmad_create(&descriptor, nullptr)) {}

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    zwmad_dec_stat status = {};
    const int result = zwmad_decode(codec.get(), &input, &pcm, &status);
    return {result, status.has_pcm != 0, status.bytes_consumed};
  }

  void reset() override { zwmad_reset(codec.get()); }

  const Scoped<zwmad_ctx, zwmad_delete> codec;
};

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<AsfReader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  zwmfd_file_info file = {};
  reader->demuxer.reset(zwmfd_create(&table, nullptr, &file, nullptr));
  // A demuxer that could not be created yields -1, so the test below covers it together with a
  // file that has no usable stream.
  const int index = reader->demuxer ? get_audiostream_num(file) : -1;
  if (index < 0) return VEMO_CANNOT_OPEN;

  reader->stream.reset(zwmfds_open(reader->demuxer.get(), index, nullptr));
  zwmfds_aud_info info = {};
  zwmad_initdsc descriptor = {};
  // The order matters: convert_initdsc copies its fields from the info that the first call fills
  // in.
  if (zwmfds_get_info_aud(reader->stream.get(), &info) != ZWMF_OK ||
      convert_initdsc(reader->demuxer.get(), index, info, descriptor) != VEMO_OK) {
    return VEMO_UNSUPPORTED;
  }

  const auto* decoder = emplace<WmaDecoder>(source.decoder, descriptor);
  if (!decoder) return VEMO_NO_MEMORY;
  if (!decoder->codec) return VEMO_UNSUPPORTED;
  reader->decoder = decoder->codec.get();
  reader->block_align = descriptor.block_align;
  source.sample_rate = static_cast<int32_t>(info.sample_rate);
  source.duration = info.duration;
  // The decoder has seen to the sample width and to the lower ceiling of versions 1 and 2.
  return check_sample_rate(info.sample_rate, 8000, 96000);
}

int vemo_wma_open(vemo_ctx* context) {
  return zwma_init() == 0 ? open_workers(context, open_source) : VEMO_CODEC_FAILED;
}

void vemo_wma_close(vemo_ctx* context) {
  // The workers hold decoders, which must be gone before the library is shut down.
  close_workers(context);
  zwma_deinit();
}

int vemo_wma_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {.call = "zwmfds_get_frm", .with_position = false});
}

void* _vemo_mtproc_extfeature_wma_p(void* worker) { return measure_segment(worker, vemo_wma_get_frm); }

void* vemo_wma_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOWMAEXTP",
                           .worker_body = _vemo_mtproc_extfeature_wma_p,
                           .worker_name = "_vemo_mtproc_extfeature_wma_p"});
}

}  // namespace

int convert_initdsc(zwmfd_ctx* demuxer, int index, const zwmfds_aud_info& info, zwmad_initdsc& descriptor) {
  uint32_t size = 0;
  Buffer<uint8_t> codec_data;
  // Asks twice: without a buffer for the size alone, then for the data once there is room for
  // them.
  if (zwmfd_get_format(demuxer, index, nullptr, &size) != ZWMF_OK || !codec_data.allocate(size) ||
      zwmfd_get_format(demuxer, index, codec_data.data(), &size) != ZWMF_OK) {
    return VEMO_UNSUPPORTED;
  }
  // Fields that a version does not set stay zero, such as the channel mask for versions 1 and 2.
  descriptor = {};
  descriptor.interleaved = 1;
  descriptor.channels = info.channels;
  descriptor.sample_rate = info.sample_rate;
  descriptor.bytes_per_sec = info.bytes_per_second;
  descriptor.block_align = info.block_align;
  descriptor.bits_per_sample = info.bits;
  descriptor.format_tag = info.format;

  const uint8_t* data = codec_data.data();
  // The size is tested along with the format, so no field is read past the end of the codec data.
  // Data that are too short match none of the later branches either and end in VEMO_UNSUPPORTED.
  if (info.format == ZCMN_FORMAT_WMA_V1 && size >= ZWMAD_V1_CODEC_DATA_SIZE) {
    descriptor.samples_per_block = Get16Bit(data + ZWMAD_V1_SAMPLES_PER_BLOCK_AT);
    descriptor.enc_opts = Get16Bit(data + ZWMAD_V1_ENC_OPTS_AT);
  } else if (info.format == ZCMN_FORMAT_WMA_V2 && size >= ZWMAD_V2_CODEC_DATA_SIZE) {
    // Version 2 stores this field in 32 bits, version 1 in 16.
    descriptor.samples_per_block = Get32Bit(data + ZWMAD_V2_SAMPLES_PER_BLOCK_AT);
    descriptor.enc_opts = Get16Bit(data + ZWMAD_V2_ENC_OPTS_AT);
  } else if (get_wma_mt(info.format) == ZCMN_MT_WMA_V3 && size >= ZWMAD_V3_CODEC_DATA_SIZE) {
    descriptor.out_channels = 2;
    descriptor.out_bytes = 2;
    descriptor.full_rate = 1;  // windows are measured at the stream's rate
    descriptor.channel_mask = Get32Bit(data + ZWMAD_V3_CHANNEL_MASK_AT);
    descriptor.adv_opts2 = Get32Bit(data + ZWMAD_V3_ADV_OPTS2_AT);
    descriptor.enc_opts = Get16Bit(data + ZWMAD_V3_ENC_OPTS_AT);
    descriptor.adv_opts = Get16Bit(data + ZWMAD_V3_ADV_OPTS_AT);
  } else {
    return VEMO_UNSUPPORTED;
  }
  return VEMO_OK;
}

const Pipeline wma_pipeline = {vemo_wma_open, vemo_wma_close, vemo_wma_extract_p};

}  // namespace vemo::engine
