/*
 * Opens the input as a file and takes up to three of its streams, one after another. Each is
 * described, read from the start, then sought in every mode with short reads between the seeks.
 * The results of the describing calls and of the seeks are ignored; what traps is a sample that
 * overruns its buffer or ends before it starts.
 */
#include <cstdint>
#include <vector>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/asf.h"

namespace {

void read_some(zwmfds_ctx* stream, int count) {
  static std::vector<uint8_t> buffer(1 << 15);
  zwmfds_sample_info sample_info;
  uint32_t length = 0;
  int64_t start = 0;
  int64_t end = 0;
  // Each round queries without a buffer and then reads, so both forms of the call must succeed for
  // the loop to go on.
  while (count-- > 0 && zwmfds_get_frm(stream, nullptr, 0, &length, nullptr, nullptr, nullptr) == ZWMF_OK &&
         zwmfds_get_frm(stream, buffer.data(), buffer.size(), &length, &start, &end, &sample_info) ==
             ZWMF_OK) {
    if (length > buffer.size() || end < start) __builtin_trap();
  }
}

void describe(zwmfd_ctx* demuxer, int index) {
  zwmfds_aud_info audio;
  zwmfd_vid_info video;
  zwmfd_idx_record records[8];
  uint32_t size = 0;
  uint32_t count = 0;
  zwmfd_get_info_aud(demuxer, index, &audio);
  zwmfd_get_info_vid(demuxer, index, &video);
  zwmfd_get_idx_table(demuxer, index, records, sizeof records, &size, &count);
  // The first call asks for the size, the second fills a buffer of just that size.
  zwmfd_get_format(demuxer, index, nullptr, &size);
  std::vector<uint8_t> codec_data(size);
  zwmfd_get_format(demuxer, index, codec_data.data(), &size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile file({data, size});
  zwmfd_file_info info;
  const vemo::Scoped<zwmfd_ctx, zwmfd_delete> demuxer(zwmfd_create(file.table(), nullptr, &info, nullptr));
  for (int index = 0; index < std::min(info.stream_count, 3); ++index) {
    describe(demuxer.get(), index);
    zwmfds_ctx* stream = zwmfds_open(demuxer.get(), index, nullptr);
    read_some(stream, 1000);
    for (const int64_t target : {info.duration / 2, info.duration, int64_t{1}, int64_t{0}}) {
      for (int mode = ZWMF_SEEK_TIME; mode <= ZWMF_SEEK_CLOSEST_KEY; ++mode) {
        int64_t reached = 0;
        zwmfds_seek(stream, &target, &reached, mode);
        read_some(stream, 2);
        // Each mode is tried with a null target too, from wherever the reads have left the stream.
        zwmfds_seek(stream, nullptr, &reached, mode);
      }
    }
  }
  return 0;
}
