// A BSAC encoder for the stand-in tables. It shares only the layer plan with the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "aac/decoder/records.h"
#include "support/aac_blocks.h"

namespace vemo::test {

using Spectrum = std::array<int32_t, aac::frame_length>;  // in window order

struct BsacBand {
  int stereo = 0;  // the symbol of ms_used or stereo_info
  std::array<bool, 2> is_noise = {};
  int noise_mode = 0;
  std::array<int, 2> difference = {};
};

struct BsacFrame {
  uint32_t sample_rate = 44100;
  int channels = 1;
  int frame_length = 2047;  // the last layer has what the others leave of it
  bool is_segmented = false;
  int top_layer = 12;
  int base_snf = 1;
  int max_scalefactor = 160;
  int base_band = 4;
  int cband_si_type = 22;
  int cband_si_model = 6;  // that the type selects
  int base_scf_model = 3;
  int enh_scf_model = 7;
  aac::WindowSequence sequence = aac::WindowSequence::only_long;
  int max_sfb = 20;
  int grouping = 0;
  std::optional<int> pns_start_sfb;
  int noise_energy = 70;
  int ms_mask = 0;
  PutBits tns;
  aac::PerBand<BsacBand> bands = {};
  std::array<Spectrum, 2> lines = {};

  aac::WindowLayout layout() const;
};

struct WrittenFrame {
  std::vector<uint8_t> bytes;
  size_t header_size = 0;
  std::array<Spectrum, 2> sent = {};  // the lines without the planes and signs for which there was no room
  int late_signs = 0;                 // that had to wait for a later pass
};

WrittenFrame write_bsac(const BsacFrame& frame);

}  // namespace vemo::test
