// A table set with made-up codes for Pro's optional tools. The fuzz target uses this folder too.
#pragma once

#include "wma/pro/table_set.h"
#include "wma/stand_in/code.h"

namespace vemo::test {

// To set a switch, make a copy, which must outlive the decoder.
const wma::pro::TableSet& stand_in_tables();

// One of the coefficient codes. A symbol below values.size() is the packed magnitudes, or the level above a
// run of 8 bits; a run-level code starts with two symbols that are neither.
struct LevelCode {
  PrefixCode code;
  std::vector<uint32_t> values;
};

// The eight codes of one kind in the adaptive variant, and the second code of the small ones.
struct LevelCodes {
  std::vector<LevelCode> by_index;
  LevelCode second;
};
enum LevelCodeKind : uint8_t { vec4, vec2, vec1, run_level };
const LevelCodes& level_codes(LevelCodeKind kind);

// Of base-plus scale factors: symbol s from 2 on has run (s - 2) % 8 and level (s - 2) / 8 + 1.
const PrefixCode& scale_factor_code(int set);

// Of the scales of channel extension: the magnitudes from 0, then the escape.
const PrefixCode& pair_scale_code(bool is_predicted);

wma::channel_ext::Codes stand_in_channel_ext_codes();
wma::frequency_ext::Codes stand_in_frequency_ext_codes();

}  // namespace vemo::test
