// HE-AAC streams written by hand: noise in the core, and random envelopes above it.
#pragma once

#include <optional>
#include <random>
#include <string_view>

#include "aac/sbr/codebooks.h"
#include "aac/sbr/records.h"
#include "support/aac_blocks.h"
#include "support/aac_streams.h"

namespace vemo::test {

struct GridSpec {
  std::string_view fields;  // sbr_grid() up to the resolutions, in binary; spaces are ignored
  int envelopes;
};

inline constexpr GridSpec plain_grid = {"00 01", 2};

struct PayloadSpec {
  std::optional<aac::sbr::Header> header = {};
  GridSpec grid = plain_grid;
  bool has_crc = false;
  bool is_coupled = false;
  PutBits extension = {};  // the extended data, from its id on
};

inline constexpr aac::sbr::Header plain_header = {.bands = {.start_freq = 9, .stop_freq = 7}};

void put_binary(BitBuilder& bits, std::string_view digits);
void put_delta(BitBuilder& bits, const aac::sbr::DeltaCode& code, int delta);

// Writes the payloads of one element, at a core rate of 44,100 Hz.
class SbrWriter {
 public:
  static constexpr uint32_t core_rate = 44100;

  explicit SbrWriter(int channels = 1) : channels_(channels) {}

  ChannelSpec noise(int scale_factor = 144);
  // Adds the element and its payload.
  BlockBuilder& add(BlockBuilder& block, const PayloadSpec& payload, int tag = 0);
  ByteVector block(const PayloadSpec& payload);

 private:
  int number(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }
  void put_data(BitBuilder& bits, const PayloadSpec& payload);

  int channels_;
  aac::sbr::Header header_;
  std::optional<aac::sbr::BandTables> tables_;
  std::mt19937 random_;
};

}  // namespace vemo::test
