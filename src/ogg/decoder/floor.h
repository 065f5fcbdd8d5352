// Floors: the coarse curve by which a channel's residue is multiplied. Each type is read from the setup
// header, which gives a ZVORBISD_ result; parsed from a packet, which tells whether the channel sounds; and
// applied.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <variant>

#include "common/memory.h"
#include "ogg/decoder/codebook.h"

namespace vemo::vorbis {

// What a packet says of one channel's floor.
using FloorData = std::array<int32_t, 256>;

// Line spectral pairs (Vorbis I, section 6). The data are `order` angles in Q24, then the amplitude in Q4 dB.
struct zvorbisd_floor0 {
  // Lines that have the same place on the Bark scale, and so the same gain.
  struct Band {
    uint16_t end;
    int16_t cosine;  // Q14
  };

  int order = 0;
  int amplitude_bits = 0;
  int amplitude_offset = 0;  // dB
  int book_count = 0;
  std::array<uint8_t, 16> books{};
  std::array<Vector<Band, AlignedHeap>, 2> bands;  // by block flag
};

int read_floor0(zvorbis_bsr& bits, Codebooks books, std::array<int, 2> block_sizes, zvorbisd_floor0& floor);
bool zvorbisd_flr_0_parse(const zvorbisd_floor0& floor, Codebooks books, zvorbis_bsr& bits, FloorData& data);
void apply_floor0(const zvorbisd_floor0& floor, const FloorData& data, bool is_long,
                  std::span<int32_t> lines);

// Straight lines between posts, on a scale of decibels (section 7). The data are the posts' coded heights.
struct zvorbisd_floor1 {
  static constexpr int no_book = -1;
  static constexpr int max_partitions = 31;
  static constexpr int max_posts = 2 + 8 * max_partitions;

  struct PartitionClass {
    uint8_t dimensions;
    uint8_t subclass_bits;
    uint8_t master_book;
    std::array<int16_t, 8> books;  // by subclass
  };

  struct Post {
    uint16_t x;
    uint8_t low;  // the nearest among the earlier posts, on either side
    uint8_t high;
  };

  int partition_count = 0;
  std::array<uint8_t, max_partitions> partition_class{};
  std::array<PartitionClass, 16> classes{};
  int multiplier = 0;
  int post_count = 0;
  std::array<Post, max_posts> posts{};
  std::array<uint8_t, max_posts> sorted{};  // the posts' numbers, by ascending x
};

int read_floor1(zvorbis_bsr& bits, Codebooks books, zvorbisd_floor1& floor);
bool zvorbisd_flr_1_parse(const zvorbisd_floor1& floor, Codebooks books, zvorbis_bsr& bits, FloorData& data);
void apply_floor1(const zvorbisd_floor1& floor, const FloorData& data, std::span<int32_t> lines);

using Floor = std::variant<zvorbisd_floor0, zvorbisd_floor1>;

}  // namespace vemo::vorbis
