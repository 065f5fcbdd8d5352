// What the header packets tell the decoder (Vorbis I, section 4.2).
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "ogg/decoder/codebook.h"
#include "ogg/decoder/floor.h"
#include "ogg/decoder/formats.h"
#include "ogg/decoder/mdct.h"
#include "ogg/decoder/residue.h"

namespace vemo::vorbis {

struct Identification {
  int channels = 0;  // 0 until the header has been taken
  uint32_t sample_rate = 0;
  std::array<int, 2> block_sizes{};  // by block flag: short, long
};

struct zvorbisd_mapping {
  struct Submap {
    uint8_t floor;
    uint8_t residue;
  };

  struct CouplingStep {
    uint8_t magnitude;  // channels
    uint8_t angle;
  };

  int submap_count = 0;
  std::array<Submap, 16> submaps{};
  std::array<uint8_t, max_channels> submap_of_channel{};
  int coupling_count = 0;
  std::array<CouplingStep, 256> coupling{};
};

struct zvorbisd_mode {
  bool is_long;
  uint8_t mapping;
};

// Every number in it that refers to another record has been checked.
struct Setup {
  AlignedBuffer<zvorbisd_book> books;
  AlignedBuffer<Floor> floors;
  AlignedBuffer<zvorbisd_residue> residues;
  AlignedBuffer<zvorbisd_mapping> mappings;
  AlignedBuffer<zvorbisd_mode> modes;
  zvorbisd_mdct_lut mdct;
};

struct Headers {
  Identification stream;
  AlignedOwned<Setup> setup;  // null until the header has been taken
};

// Takes header packets, lying back to back, until the reader is used up. Gives a ZVORBISD_ result.
int zvorbisd_vld_hdr_pkt(zvorbis_bsr& bits, Headers& headers);

}  // namespace vemo::vorbis
