/*
 * Reads a floor's configuration from the setup header, decodes its codes from a packet and
 * multiplies spectrum lines by the resulting curve. read_floor1 must succeed first, as it leaves
 * the neighbours and the sorted order that the later steps rely on. zvorbisd_flr_1_parse then
 * writes one code per post, in reading order, and apply_floor1 turns the codes into heights and
 * draws lines between the corners from left to right.
 */
#include <algorithm>
#include <numeric>

#include "ogg/decoder/floor.h"
#include "ogg/decoder/kernels.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

using PartitionClass = zvorbisd_floor1::PartitionClass;
using Post = zvorbisd_floor1::Post;

constexpr int max_height = 255;  // the last entry of the gain table

// The range of the heights, by multiplier.
constexpr std::array<int32_t, 4> zvorbisd_tbl_quant_look = {256, 128, 86, 64};

int range_of(const zvorbisd_floor1& floor) { return zvorbisd_tbl_quant_look[floor.multiplier - 1]; }

std::span<const uint8_t> partitions_of(const zvorbisd_floor1& floor) {
  return std::span(floor.partition_class).first(floor.partition_count);
}

// A stored book number is one above the real one, so 0 becomes -1, which passes the check because
// std::ssize is signed.
bool read_class(zvorbis_bsr& bits, Codebooks books, PartitionClass& kind) {
  kind.dimensions = read_field(bits, 3) + 1;
  kind.subclass_bits = read_field(bits, 2);
  kind.master_book = kind.subclass_bits ? read_field(bits, 8) : 0;
  for (int16_t& book : std::span(kind.books).first(1 << kind.subclass_bits)) {
    book = static_cast<int16_t>(read_field(bits, 8) - 1);
    if (book >= std::ssize(books)) return false;
  }
  return kind.master_book < books.size();
}

// False when two posts stand in one place.
bool sort_posts(zvorbisd_floor1& floor) {
  // Sorts post numbers and leaves the posts in place, since low and high refer to them by reading
  // order. Equal positions must be refused, as apply_floor1 divides by the distance between
  // corners.
  const std::span<uint8_t> sorted = std::span(floor.sorted).first(floor.post_count);
  const auto x_of = [&](uint8_t post) { return floor.posts[post].x; };
  std::iota(sorted.begin(), sorted.end(), 0);
  std::ranges::sort(sorted, {}, x_of);
  return std::ranges::adjacent_find(sorted, {}, x_of) == sorted.end();
}

// Searches only the posts read earlier, whose heights synthesise knows by then. With x of 0, 128,
// 64, 32 and 96, the last post gets low = 2 and high = 1.
void find_neighbours(std::span<Post> posts) {
  for (size_t i = 2; i < posts.size(); ++i) {
    Post& post = posts[i];
    post.low = 0;
    post.high = 1;
    for (size_t earlier = 2; earlier < i; ++earlier) {
      const int x = posts[earlier].x;
      if (x < post.x && x > posts[post.low].x) post.low = earlier;
      if (x > post.x && x < posts[post.high].x) post.high = earlier;
    }
  }
}

// Small codes alternate around the prediction; large ones go on where there is more room.
int height_of(int code, int predicted, int range) {
  const int room_above = range - predicted;
  // With range 256 and prediction 100, code 5 gives 97, code 6 gives 103 and code 210 gives 210.
  // With prediction 200, code 150 gives 256 - 150 - 1 = 105.
  if (code < 2 * std::min(room_above, predicted)) return predicted + (code & 1 ? -(code + 1) / 2 : code / 2);
  return room_above > predicted ? code : range - code - 1;
}

struct Curve {
  std::array<uint8_t, zvorbisd_floor1::max_posts> height;
  std::array<bool, zvorbisd_floor1::max_posts> is_corner;
};

// Section 7.2.4, step 1.
void synthesise(const zvorbisd_floor1& floor, const FloorData& codes, Curve& curve) {
  for (const int end : {0, 1}) {
    curve.height[end] = codes[end];
    curve.is_corner[end] = true;
  }
  for (int i = 2; i < floor.post_count; ++i) {
    const auto [x, low, high] = floor.posts[i];
    const int rise = curve.height[high] - curve.height[low];
    const int low_x = floor.posts[low].x;
    int height = curve.height[low] + rise * (x - low_x) / (floor.posts[high].x - low_x);
    // A zero code leaves the post on the line between its neighbours, and no corner unless a later
    // post marks it. The neighbours have lower numbers, so the loop does not overwrite their
    // marks. The clamp keeps the height within its uint8_t.
    curve.is_corner[i] = codes[i] != 0;
    if (curve.is_corner[i]) {
      height = std::clamp(height_of(codes[i], height, range_of(floor)), 0, max_height);
      curve.is_corner[low] = curve.is_corner[high] = true;
    }
    curve.height[i] = height;
  }
}

}  // namespace

int read_floor1(zvorbis_bsr& bits, Codebooks books, zvorbisd_floor1& floor) {
  floor.partition_count = read_field(bits, 5);
  int class_count = 0;
  for (uint8_t& kind : std::span(floor.partition_class).first(floor.partition_count)) {
    kind = read_field(bits, 4);
    // Classes are read up to the highest number in use: partitions of classes 0 and 2 mean three
    // classes.
    class_count = std::max(class_count, kind + 1);
  }
  for (PartitionClass& kind : std::span(floor.classes).first(class_count)) {
    if (!read_class(bits, books, kind)) return ZVORBISD_BAD_HEADER;
  }

  floor.multiplier = read_field(bits, 2) + 1;
  const int x_bits = read_field(bits, 4);
  // Lies beyond what x_bits bits can hold, so the posts read below have post 1 to their right.
  floor.posts[1].x = 1 << x_bits;
  floor.post_count = 2;
  for (const int kind : partitions_of(floor)) {
    for (int i = 0; i < floor.classes[kind].dimensions; ++i) {
      floor.posts[floor.post_count++].x = read_field(bits, x_bits);
    }
  }
  find_neighbours(std::span(floor.posts).first(floor.post_count));
  return sort_posts(floor) ? ZVORBISD_OK : ZVORBISD_BAD_HEADER;
}

bool zvorbisd_flr_1_parse(const zvorbisd_floor1& floor, Codebooks books, zvorbis_bsr& bits, FloorData& data) {
  if (!zvorbis_bsr_read1_le32(bits)) return false;
  int32_t* code = data.data();
  const int end_bits = bit_length(range_of(floor) - 1);
  *code++ = read_field(bits, end_bits);
  *code++ = read_field(bits, end_bits);

  for (const int number : partitions_of(floor)) {
    const PartitionClass& kind = floor.classes[number];
    // One scalar holds the subclasses of all dimensions, lowest bits first: with 2 subclass bits,
    // 27 gives 3, 2 and 1.
    int32_t subclasses = kind.subclass_bits ? zvorbisd_book_decode_scalar(books[kind.master_book], bits) : 0;
    if (subclasses < 0) return false;
    for (int i = 0; i < kind.dimensions; ++i, subclasses >>= kind.subclass_bits) {
      const int book = kind.books[subclasses & low_mask(kind.subclass_bits)];
      *code = book == zvorbisd_floor1::no_book ? 0 : zvorbisd_book_decode_scalar(books[book], bits);
      if (*code++ < 0) return false;
    }
  }
  // Reading past the end does not stop the loops above, so it is checked once here.
  return !bits.overrun();
}

// Section 7.2.4, step 2.
void apply_floor1(const zvorbisd_floor1& floor, const FloorData& data, std::span<int32_t> lines) {
  Curve curve;
  synthesise(floor, data, curve);
  const auto y_of = [&](int post) { return std::min(curve.height[post] * floor.multiplier, max_height); };

  const auto count = static_cast<int>(lines.size());
  int x0 = 0;
  int y0 = y_of(0);
  for (const int post : std::span(floor.sorted).subspan(1, floor.post_count - 1)) {
    // Such a post lies on the rounded line already; stopping there would change how the heights
    // between the corners round.
    if (!curve.is_corner[post]) continue;
    const int x1 = floor.posts[post].x;
    const int y1 = y_of(post);
    kernel::zvorbisd_render_line(count, x0, x1, y0, y1, (y1 - y0) / (x1 - x0), lines.data());
    x0 = x1;
    y0 = y1;
  }
  // Beyond the last post the curve keeps its last height.
  if (x0 < count) kernel::zvorbisd_render_line(count, x0, count, y0, y0, 0, lines.data());
}

}  // namespace vemo::vorbis
