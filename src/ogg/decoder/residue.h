// Residues (Vorbis I, section 8): the fine structure of the spectra, coded as sums of codebook vectors.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ogg/decoder/codebook.h"
#include "ogg/decoder/formats.h"

namespace vemo::vorbis {

struct zvorbisd_residue {
  static constexpr int max_passes = 8;
  static constexpr int max_classes = 64;

  enum Type { spread_vectors = 0, consecutive_vectors = 1, interleaved_channels = 2 };

  int type = 0;
  int begin = 0;
  int end = 0;
  int partition_size = 0;
  int class_count = 0;
  int passes = 0;
  const zvorbisd_book* class_book = nullptr;
  // By pass and class; null where the pass adds nothing.
  std::array<std::array<const zvorbisd_book*, max_classes>, max_passes> books{};
};

// Gives a ZVORBISD_ result. The residue points into `books`.
int read_residue(zvorbis_bsr& bits, Codebooks books, zvorbisd_residue& residue);

// A channel of a submap.
struct ResidueChannel {
  int32_t* lines;  // Q8, zeroed by the caller
  bool is_coded;
};

struct ResidueScratch {
  static constexpr size_t capacity = max_channels * max_lines;

  alignas(32) std::array<int32_t, capacity> interleaved;
  std::array<int32_t, capacity> vector;
  std::array<uint8_t, capacity> classes;  // by partition and channel
};

// Gives 0, or invalid_codeword when the residue ends early; what was decoded until then stays.
int zvorbisd_res_parse(const zvorbisd_residue& residue, std::span<const ResidueChannel> channels,
                       int line_count, zvorbis_bsr& bits, ResidueScratch& scratch);

}  // namespace vemo::vorbis
