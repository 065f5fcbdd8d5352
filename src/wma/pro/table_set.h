// The codes of Pro's optional tools, all in one record.
//
// The library does not have their figures, and invented ones would turn music into noise. So its own record
// is empty: a stream of the adaptive variant is refused, and one with extension layers is decoded as its
// core. Filling in own_tables is all that it takes to turn either on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wma/base_plus/codes.h"
#include "wma/channel_ext/codes.h"
#include "wma/frequency_ext/codes.h"
#include "wma/huffman_tree.h"

namespace vemo::wma::pro {

// The adaptive variant has eight codes of each kind. The first of the vector codes and the first two of the
// run-level codes are those of the fixed variant; the others are small, and share a second code for the rest.
struct AdaptiveCodes {
  std::array<Tree, 7> small_vec4;                // 35 vectors, the escape, the way to the second code
  const uint16_t* zwmadp_tbl_small_sym_to_vec4;  // four bits for each magnitude, the first on top
  Tree zwmadp_tbl_huff_vec4_large;               // 91 vectors
  const uint16_t* zwmadp_tbl_large_sym_to_vec4;

  std::array<Tree, 7> small_vec2;  // 55 pairs, the escape, the way to the second code
  const uint8_t* zwmadp_tbl_small_sym_to_vec2;
  Tree zwmadp_tbl_huff_vec2_large;  // 81 pairs
  const uint8_t* zwmadp_tbl_large_sym_to_vec2;

  std::array<Tree, 7> small_vec1;   // the magnitudes below 50, the escape, the way to the second code
  Tree zwmadp_tbl_huff_vec1_large;  // those from 50 to 99

  std::array<Tree, 6> small_rl;  // the escape, the end, 47 pairs, the way to the second code
  const uint16_t* zwmadp_tbl_g_wma_small_sym_base_run_level_to_run_rl;
  const uint16_t* zwmadp_tbl_g_wma_small_sym_base_run_level_to_level_rl;
  Tree zwmadp_tbl_g_wma_small_huff_dec_tbl_rl_rl;  // 132 pairs
  const uint16_t* zwmadp_tbl_small_rl_run;
  const uint16_t* zwmadp_tbl_g_wma_small_sym_leaf_run_level_to_level_rl;
};

struct LayerCodes {
  base_plus::Codes bp;
  channel_ext::Codes chex;
  frequency_ext::Codes fex;
};

// Ways of working of the layers that no stream can ask for.
struct PlusSwitches {
  bool frame_aligned_tiling = false;
  bool whole_band = false;  // the core's transform and weighting do not stop at the highest coded coefficient
  bool plus_skip = false;   // the layers' bits are passed over
  bool keep_channel_groups = false;
  bool reconstruction_off = false;
};

struct TableSet {
  std::optional<AdaptiveCodes> adaptive;
  std::optional<LayerCodes> layers;  // of no use without `adaptive`, in which base-plus is coded
  PlusSwitches switches;
};

inline constexpr TableSet own_tables;

}  // namespace vemo::wma::pro
