#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "common/file.h"
#include "common/fixed_point.h"
#include "common/handle.h"
#include "common/units.h"
#include "vemo/wav.h"

namespace vemo::wav {
namespace {

constexpr uint32_t magic = magic_word("WAVD");

constexpr int riff_header_size = 12;
constexpr int chunk_header_size = 8;
constexpr int format_size = 16;
// What the RIFF size of a canonical file counts beside the samples. The duration counts it too.
constexpr int canonical_overhead = 36;
// Real files have a handful; a file of zeros would otherwise be walked eight bytes at a time.
constexpr int max_chunks = 4096;

class Reader {
 public:
  int open(const zcmn_mfal& table, zwavd_info& info) {
    const int result = file_.open(table) ? zwavd_header_parse(info) : ZWAVD_FILE_ERROR;
    info.seekable = 1;
    info_ = info;
    return std::min(result, 0);
  }

  const zwavd_info& info() const { return info_; }

  int read(std::span<uint8_t> buffer, uint32_t* length, int64_t* start, int64_t* end) {
    if (!file_.is_open()) return ZWAVD_FILE_ERROR;
    const int64_t count = std::min<int64_t>(data_bytes_ - offset_, std::ssize(buffer));
    const int32_t got = file_.read(buffer.first(static_cast<size_t>(count)));
    store(start, time());
    offset_ += std::max(got, 0);
    store(end, time());
    store(length, std::max(got, 0));
    if (got < 0) return ZWAVD_FILE_ERROR;
    return got < std::ssize(buffer) ? ZWAVD_END : ZWAVD_OK;
  }

  // ZWAVD_END when the whole second of `target` lies beyond the samples: the reader then stands at their end.
  // When the file cannot be moved in, the reader stays where it stood.
  int seek(int64_t target) {
    const int64_t wanted = std::max<int64_t>(rescale(target / ticks_per_second, info_.byte_rate, 1), 0);
    const int64_t offset = std::min(wanted, data_bytes_);
    if (!file_.is_open() || !file_.seek(data_start_ + offset)) return ZWAVD_FILE_ERROR;
    offset_ = offset;
    return wanted <= data_bytes_ ? ZWAVD_OK : ZWAVD_END;
  }

  int64_t time() const { return info_.byte_rate > 0 ? offset_ / info_.byte_rate * ticks_per_second : 0; }

 private:
  // A header that is cut short is no error: `info` holds what there was.
  int zwavd_header_parse(zwavd_info& info) {
    std::array<uint8_t, riff_header_size + chunk_header_size + format_size> bytes;
    const int32_t got = file_.read(bytes);
    if (got < 0) return ZWAVD_FILE_ERROR;
    ByteReader header(Bytes(bytes).first(got));

    const auto differs = [&](uint32_t code) { return header.u32le() != code && header.ok(); };
    if (differs(fourcc("RIFF"))) return ZWAVD_NOT_WAVE;
    header.skip(4);  // the RIFF size
    if (differs(fourcc("WAVE"))) return ZWAVD_NOT_WAVE;
    if (!header.ok()) return ZWAVD_END;
    info.magic = magic;

    header.skip(4);  // the first chunk's code: it is taken for "fmt "
    const uint32_t format_chunk_size = std::max<uint32_t>(header.u32le(), format_size);
    parse_format(header, info);
    if (!header.ok()) return ZWAVD_END;

    const int result = find_data(chunk_end(riff_header_size, format_chunk_size));
    info.duration = info.byte_rate > 0 && result == ZWAVD_OK
                        ? (data_bytes_ + canonical_overhead) / info.byte_rate * ticks_per_second
                        : 0;
    return result;
  }

  static void parse_format(ByteReader& format, zwavd_info& info) {
    if (format.u16le() == ZCMN_FORMAT_PCM) {
      info.media_type = ZCMN_MT_PCM;
      info.reserved = 0;
    }
    info.channels = format.u16le();
    info.sample_rate = static_cast<int32_t>(format.u32le());
    const auto stated_byte_rate = static_cast<int32_t>(format.u32le());
    format.skip(2);  // block align
    info.bits = format.u16le();
    const int32_t byte_rate = wrap_mul(wrap_mul(info.channels, info.sample_rate), info.bits) / 8;
    info.byte_rate = byte_rate > 0 ? byte_rate : stated_byte_rate;
  }

  static int64_t chunk_end(int64_t start, uint32_t size) {
    return start + chunk_header_size + size + size % 2;
  }

  // Walks the chunks from `position` and stops at the first sample.
  int find_data(int64_t position) {
    const std::optional<int64_t> file_size = file_.size();
    if (!file_size) return ZWAVD_FILE_ERROR;
    for (int chunk = 0; chunk < max_chunks && position + chunk_header_size <= *file_size; ++chunk) {
      std::array<uint8_t, chunk_header_size> header;
      if (!file_.seek(position) || !file_.read_exactly(header)) return ZWAVD_FILE_ERROR;
      const auto size = load_le<uint32_t>(&header[4]);
      if (has_text(header, "data")) {
        data_start_ = position + chunk_header_size;
        data_bytes_ = std::min<int64_t>(size, *file_size - data_start_);
        return ZWAVD_OK;
      }
      position = chunk_end(position, size);
    }
    return ZWAVD_END;
  }

  File file_;
  zwavd_info info_{};
  int64_t data_start_ = 0;
  int64_t data_bytes_ = 0;
  int64_t offset_ = 0;  // of the next byte, within the data
};

}  // namespace
}  // namespace vemo::wav

using namespace vemo;

struct zwavd_ctx : Handle<wav::magic> {
  wav::Reader reader;
};

zwavd_ctx* zwavd_create(const zcmn_mfal* table, zwavd_info* info, int32_t* error) {
  Owned<zwavd_ctx> handle = make_owned<zwavd_ctx>();
  zwavd_info ignored = {};
  int result = handle ? ZWAVD_FILE_ERROR : ZWAVD_NO_MEMORY;
  if (handle && table) result = handle->reader.open(*table, info ? *info : ignored);
  store(error, result);
  return handle.release();
}

void zwavd_delete(zwavd_ctx* handle) { delete_handle(handle); }

int zwavd_get_info(zwavd_ctx* handle, zwavd_info* info) {
  if (!is_valid(handle)) return ZWAVD_END;
  store(info, handle->reader.info());
  return ZWAVD_OK;
}

int zwavd_get_frm(zwavd_ctx* handle, uint8_t* buffer, int32_t size, uint32_t* length, int64_t* start,
                  int64_t* end) {
  if (!is_valid(handle) || (!buffer && size > 0)) return ZWAVD_END;
  return handle->reader.read({buffer, static_cast<size_t>(std::max(size, 0))}, length, start, end);
}

int zwavd_seek(zwavd_ctx* handle, const int64_t* target, int64_t* reached) {
  if (!is_valid(handle) || !target) return ZWAVD_END;
  wav::Reader& reader = handle->reader;
  const int result = reader.seek(*target);
  store(reached, result == ZWAVD_OK ? *target : reader.time());
  return result;
}
