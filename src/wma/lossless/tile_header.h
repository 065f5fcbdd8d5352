// What precedes the samples of a tile, as the subframes of a lossless stream are called.
#pragma once

#include <array>
#include <cstdint>

#include "wma/audio.h"
#include "wma/bit_input.h"
#include "wma/lossless/fixed_stages.h"
#include "wma/lossless/mclms.h"

namespace vemo::wma::lossless {

inline constexpr const char* bad_filter_text = "encountered bit stream corruption!\n";

// What holds from one reset tile to the next.
struct Stages {
  bool ll_acf_on = false;
  bool ll_decorr = false;
  bool ll_mclms_on = false;
  AcFilter ac_filter;
  int ll_movave = 0;  // the residuals' mean is taken over 2^ll_movave of them
  int ll_quant_step = 1;
};

// The coefficients with which an LMS filter starts.
using SentCoefs = std::array<int16_t, max_lms_order>;

struct ChannelHeader {
  CascadeShape cascade;                               // in a reset tile
  std::array<SentCoefs, max_lms_filters> coefs_sent;  // ... with lms_coefs_sent
  LpcCoefs lpc_coef;                                  // with lpc_on
};

// Its fields are valid once the whole header has been read, and only for that tile.
struct TileHeader {
  enum class State : uint8_t { stages, cascades, residual_code, contents };
  // Where the parser stands; as constructed before each tile.
  struct Progress {
    State state = State::stages;
    int channel = 0;
    int filter = -1;  // whose coefficients are next; -1 before the shape of the cascade
  } progress;

  bool ll_seekable = false;  // a reset tile: it starts all predictors anew, and alone has the next three
  Stages stages;
  MclmsWeights mclms;
  bool lms_coefs_sent = false;

  bool ll_raw = false;  // the samples are sent as they are
  bool lpc_on = false;
  LpcShape lpc;
  int ll_pad_bits = 0;  // low bits that are zero in every sample, and not sent
  std::array<ChannelHeader, max_channels> channels{};
};

// For the open subframe. Sets the channels' `coded` flags.
Status read_tile_header(zwmad_audio_obj& audio, TileHeader& header, BitInput& bits);

}  // namespace vemo::wma::lossless
