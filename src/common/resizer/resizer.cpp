/*
 * Scales pictures by bilinear interpolation, either whole in one call or from chunks of source
 * lines that arrive one after another. zcmn_irsz_create checks the settings, picks the routines
 * for the pixel format and works out the strides in bytes; zcmn_irsz then writes to the
 * destination given at creation. In line mode the context carries the next row to write and one
 * source line from call to call, so chunks have to come in order from the top, without gaps. The
 * row counter is never set back, so a context in line mode produces one picture.
 */
#include "vemo/resizer.h"

#include <algorithm>
#include <bit>

#include "common/handle.h"
#include "common/resizer/interpolation.h"

namespace vemo::resizer {
namespace {

struct Driver {
  int source_bytes;  // per pixel
  int destination_bytes;
  LineRoutine* line;
  PictureRoutine* full;
};

constexpr LineRoutine* zcmn_irsz8b8b8b_line = resize_line<Rgb888>;
constexpr LineRoutine* zcmn_irsz8b8b8b_5b6b5b_line = resize_line<Rgb888, Rgb565>;
constexpr LineRoutine* zcmn_irsz5b6b5b_line = resize_line<Rgb565>;
constexpr LineRoutine* zcmn_irsz8b8b8b8b_line = resize_line<Rgba8888>;

constexpr PictureRoutine* zcmn_irsz8b8b8b_full = resize_picture<zcmn_irsz8b8b8b_line>;
constexpr PictureRoutine* zcmn_irsz8b8b8b_5b6b5b_full = resize_picture<zcmn_irsz8b8b8b_5b6b5b_line>;
constexpr PictureRoutine* zcmn_irsz5b6b5b_full = resize_picture<zcmn_irsz5b6b5b_line>;
constexpr PictureRoutine* zcmn_irsz8b8b8b8b_full = resize_picture<zcmn_irsz8b8b8b8b_line>;

constexpr Driver zcmn_irsz8b = {1, 1, kernel::zcmn_irsz8b_line, kernel::zcmn_irsz8b_full};
constexpr Driver zcmn_irsz8b8b8b = {3, 3, zcmn_irsz8b8b8b_line, zcmn_irsz8b8b8b_full};
constexpr Driver zcmn_irsz8b8b8b_5b6b5b = {3, 2, zcmn_irsz8b8b8b_5b6b5b_line, zcmn_irsz8b8b8b_5b6b5b_full};
constexpr Driver zcmn_irsz5b6b5b = {2, 2, zcmn_irsz5b6b5b_line, zcmn_irsz5b6b5b_full};
constexpr Driver zcmn_irsz8b8b8b8b = {4, 4, zcmn_irsz8b8b8b8b_line, zcmn_irsz8b8b8b8b_full};

const Driver* driver_for(int32_t format) {
  switch (format) {
    case ZCMN_IRSZ_GREY: return &zcmn_irsz8b;
    case ZCMN_IRSZ_RGB888: return &zcmn_irsz8b8b8b;
    case ZCMN_IRSZ_RGB888_TO_RGB565: return &zcmn_irsz8b8b8b_5b6b5b;
    case ZCMN_IRSZ_RGB565: return &zcmn_irsz5b6b5b;
    case ZCMN_IRSZ_RGBA8888: return &zcmn_irsz8b8b8b8b;
    default: return nullptr;
  }
}

// Bilinear interpolation needs two source pixels in each direction, and a destination pixel at least. The
// stepping of line mode needs chunks of a power of two lines.
bool is_usable(const zcmn_irsz_cfg& config) {
  constexpr int32_t least_source_size = 2;
  const bool sizes = config.source_width >= least_source_size && config.source_height >= least_source_size &&
                     config.destination_width > 0 && config.destination_height > 0;
  const bool strides =
      config.source_stride >= config.source_width && config.destination_stride >= config.destination_width;
  // The sign test is needed as well: INT32_MIN cast to unsigned is 2^31, which has a single bit
  // and would pass as a power of two.
  const bool chunk =
      config.mode != ZCMN_IRSZ_BY_LINES ||
      (config.chunk_lines > 0 && std::has_single_bit(static_cast<uint32_t>(config.chunk_lines)));
  return sizes && strides && chunk;
}

}  // namespace
}  // namespace vemo::resizer

using namespace vemo;
using namespace vemo::resizer;

struct zcmn_irsz_ctx : Handle<magic_word("IRSZ")> {
  zcmn_irsz_ctx(const zcmn_irsz_cfg& config, const Driver& format_driver)
      : driver(format_driver),
        geometry{{config.source_width, config.destination_width},
                 {config.source_height, config.destination_height},
                 ptrdiff_t{config.source_stride} * driver.source_bytes,
                 ptrdiff_t{config.destination_stride} * driver.destination_bytes},
        destination(config.destination) {}

  // One held line is enough: a later row has the same top line as the waiting one, or one from its bottom
  // line on.
  void take_lines(const uint8_t* chunk, int first_line, int line_count) {
    const Axis& y = geometry.y;
    const ptrdiff_t end_line = ptrdiff_t{first_line} + line_count;
    const auto line = [&](ptrdiff_t index) {
      return index < first_line ? held_line.data() : chunk + (index - first_line) * geometry.source_line;
    };
    for (; next_row < y.size && y.after(next_row) < end_line; ++next_row) {
      driver.line(geometry.x, {line(y.before(next_row)), line(y.after(next_row)), y.eighths(next_row)},
                  destination + next_row * geometry.destination_line);
    }
    // A top line before this chunk is in held_line already, and one past its end comes with a
    // later chunk, so neither is copied.
    if (const ptrdiff_t top = y.before(next_row); next_row < y.size && top >= first_line && top < end_line) {
      std::copy_n(line(top), held_line.size(), held_line.data());
    }
  }

  // Has to stay declared before geometry, whose initialiser reads the pixel sizes through it.
  const Driver& driver;
  Geometry geometry;
  uint8_t* destination;
  Buffer<uint8_t> held_line;  // line mode only: the top line of a row whose bottom line is still to come
  int next_row = 0;
};

zcmn_irsz_ctx* zcmn_irsz_create(const zcmn_irsz_cfg* config, int32_t* error) {
  Owned<zcmn_irsz_ctx> handle;
  const auto create = [&]() -> int {
    if (!config) return ZCMN_IRSZ_BAD_ARGUMENT;
    const bool by_lines = config->mode == ZCMN_IRSZ_BY_LINES;
    if (!by_lines && config->mode != ZCMN_IRSZ_WHOLE) return ZCMN_IRSZ_BAD_MODE;
    const Driver* driver = driver_for(config->format);
    if (!driver) return ZCMN_IRSZ_BAD_FORMAT;
    if (!is_usable(*config)) return ZCMN_IRSZ_BAD_ARGUMENT;
    handle = make_owned<zcmn_irsz_ctx>(*config, *driver);
    if (!handle) return ZCMN_IRSZ_NO_MEMORY;
    // Pixels only, without the padding of the stride. The width is at least 2 here, so the buffer
    // is never empty in line mode, and zcmn_irsz tells the modes apart by that.
    const int64_t line_bytes = int64_t{config->source_width} * driver->source_bytes;
    return !by_lines || handle->held_line.allocate(line_bytes) ? 0 : ZCMN_IRSZ_NO_MEMORY;
  };
  const int result = create();
  return finish_create(std::move(handle), result, error);
}

int zcmn_irsz(zcmn_irsz_ctx* handle, const uint8_t* source, int32_t first_line, int32_t line_count) {
  if (!is_valid(handle) || !source) return ZCMN_IRSZ_BAD_ARGUMENT;
  if (handle->held_line.empty()) {
    handle->driver.full(handle->geometry, source, handle->destination);
  } else {
    handle->take_lines(source, first_line, line_count);
  }
  return 0;
}

void zcmn_irsz_delete(zcmn_irsz_ctx* handle) { delete_handle(handle); }
