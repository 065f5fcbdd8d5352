// vemo-decode [--sbr] [--bits 24] FILE OUT: decodes the first audio stream to raw interleaved little-endian
// PCM and prints RATE CHANNELS BITS SAMPLES_PER_CHANNEL.

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "job.h"
#include "vemo/vemo.h"

namespace vemo::tool {
namespace {

// The handle lives only for the probe, so it is gone before a decoder opens the file again. If
// opening fails, the type stays unknown and decode returns false.
zcmn_mt type_of(const zcmn_mfal& file) {
  zcmn_mt type = ZCMN_MT_FILE_UNKNOWN;
  if (const auto handle = own(file.open(&file, ZCMN_MFAL_READ), file.close)) {
    vemo_get_file_type(&file, handle.get(), &type);
  }
  return type;
}

// True means that a decoder took the file on, not that its frames decoded well; run checks
// job.failures and job.format_changed for that.
bool decode(Job& job) {
  switch (type_of(job.file)) {
    case ZCMN_MT_MP1:
    case ZCMN_MT_MP2:
    case ZCMN_MT_MP3: return decode_mp3(job);
    case ZCMN_MT_FILE_WAV: return decode_wav(job);
    case ZCMN_MT_FILE_AAC: return decode_aac(job);
    case ZCMN_MT_FILE_MP4: return decode_mp4(job);
    case ZCMN_MT_FLAC: return decode_flac(job);
    case ZCMN_MT_FILE_ASF: return decode_wma(job);
    case ZCMN_MT_FILE_OGG: return decode_ogg(job);
    default: return false;
  }
}

int complain(const char* sentence, const char* path) {
  std::fprintf(stderr, "%s %s.\n", sentence, path);
  return 1;
}

int run(Job& job, const char* input, const char* output) {
  const auto table = own(&job.file, zcmn_mfal_deinit);
  if (zcmn_mfal_init(table.get(), input) != 0) return complain("The path is too long:", input);
  const auto file = own(std::fopen(output, "wb"), std::fclose);
  if (!file) return complain("Cannot create", output);
  job.output = file.get();

  if (!decode(job)) return complain("There is no audio that can be decoded in", input);
  // Flushing here brings out a late write error, such as a full disk, while it can still be
  // reported and before the summary is printed.
  if (std::fflush(job.output) != 0 || std::ferror(job.output)) return complain("Cannot write", output);
  // Output that was cut short or has failed frames still gets its summary line; the exit status is
  // then 1.
  std::printf("%d %d %d %" PRId64 "\n", job.sample_rate, job.channels, job.bits, job.samples_per_channel);
  if (job.format_changed)
    return complain("Decoding stopped where the sample rate or the channel count changes in", input);
  return job.failures == 0 ? 0 : complain("Some frames could not be read or decoded in", input);
}

}  // namespace
}  // namespace vemo::tool

int main(int argc, char** argv) {
  vemo::tool::Job job;
  int next = 1;
  // Stops before the last two arguments, FILE and OUT, so argv[next + 1] always exists. With
  // `--bits 24 a b` argc is 5 and next ends at 3, which is argc - 2. With `--bits 24 a` argc is 4
  // and next ends at 3, past 2, so the usage text appears.
  for (; next < argc - 2; ++next) {
    const std::string_view option = argv[next];
    const std::string_view value = argv[next + 1];
    if (option == "--sbr") {
      job.sbr = true;
    } else if (option == "--bits" && (value == "16" || value == "24")) {
      job.bits = value == "24" ? 24 : 16;
      ++next;
    } else {
      break;
    }
  }
  if (next != argc - 2) {
    std::fputs("Usage: vemo-decode [--sbr] [--bits 24] FILE OUT\n", stderr);
    return 2;
  }
  return vemo::tool::run(job, argv[next], argv[next + 1]);
}
