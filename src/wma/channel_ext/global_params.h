// The part of the tile header that is about channel extension and the tile ring.
#pragma once

#include <array>
#include <cstdint>

#include "wma/channel_ext/param_block.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

// The number of bands of each configuration, in the two tiled forms.
inline constexpr std::array<int, 8> zwmadp_tbl_g_i_cx_bands_v2 = {4, 8, 10, 16, 20, 32, 40, 64};
inline constexpr std::array<int, 8> zwmadp_tbl_g_i_cx_bands_v3 = {1, 4, 8, 10, 12, 16, 20, 32};

int band_count_of(pro::PlusMode plus_mode, int config_index);
// The configuration with the most bands that the stream's options allow, and their number.
int finest_config(const pro::zwmadp_plus_state& plus);
int max_band_count(const pro::zwmadp_plus_state& plus);

// Its values are the multiples of a step, from 0 up; Q22.
struct zwmadp_uniform_quant {
  int32_t step = 0;
  int32_t max = 0;
  int levels = 0;  // 0 until it has been set up
  int bits = 0;    // that an index needs
  int symbol_count = 0;
  int top_index = 0;

  int32_t value(int index) const { return wrap_mul(step, index); }
};

zwmadp_uniform_quant zwmadp_init_uniform_quant(int32_t range, int levels, int symbol_count);

// A code for scales with an escape.
struct ScaleCode {
  Tree tree = nullptr;
  int symbol_count = 0;
  int max_sym = 0;
  int max_bits = 0;
  int shift = 0;  // the low bits of a value that are sent as they are
};

// The fields of a parameter block, where each block may have its own, take these values.
inline constexpr int normalisation_per_tile = 2;
inline constexpr int reverb_delay_per_tile = 4;

// Whether a band's coded signal is the sum or the difference of the pair.
enum class SumCoding : uint8_t { sum, difference, per_band, per_tile };

struct GlobalFields {
  BandConfig config;
  bool config_varies = false;  // a tile may bring another cut
  bool choice_varies = false;  // ... or another choice
  bool gain_form = false;      // the parameters are gains, not powers
  int scale_threshold_index = 0;
  int normalisation = 0;
  int matrix_scale_index = 0;
  int reverb_delay = 0;
  bool no_angles = false;
  int scale_level_index = 0;
  int angle_level_index = 0;
  int correlation_level_index = 0;
  SumCoding sum_coding = SumCoding::sum;
};

// The fields, and what follows from the latest that could be used.
struct GlobalParams : GlobalFields {
  bool uses_gain_form = false;
  int32_t scale_threshold = 0;              // Q22, squared
  int32_t matrix_scale = 0;                 // Q22
  int32_t matrix_scale_inverse_square = 0;  // Q23
  bool are_new = false;                     // no tile has had parameters since
  zwmadp_uniform_quant scale_quant;
  zwmadp_uniform_quant angle_quant;
  zwmadp_uniform_quant correlation_quant;
  ScaleCode absolute_scales;
  ScaleCode predicted_scales;  // from the band before or from the tile before
};

// As part of an element: the index, and which of two cuts if it has two.
void read_band_config(pro::PlusMode plus_mode, BandConfig& config, BitInput& bits);

Status read_global_params(pro::zwmadp_plus_state& plus);

enum class TilingMode : uint8_t { fixed, by_subframes, by_split_flags };

struct Tiling {
  static constexpr int most_tiles = 64;

  // Set up with the ring.
  int split_count = 0;  // tiles of a frame before any is split
  int split_limit = 0;  // the most that a frame can have

  TilingMode mode = TilingMode::fixed;
  std::array<bool, 2 * most_tiles> split_flags{};  // of this frame, and of the next
};

// As part of an element.
void read_tiling_mode(Tiling& tiling, BitInput& bits);
// Reads nothing in the other modes.
Status read_split_flags(Tiling& tiling, BitInput& bits);

}  // namespace vemo::wma::channel_ext
