// The parameters of plus versions 2 and 3 that are sent once, and then updated.
#pragma once

#include "wma/frequency_ext/field_codes.h"

namespace vemo::wma::frequency_ext {

// The extension works on the core's subframes, or on the tiles of the ring after the core's output.
enum class Domain : uint8_t { coding, reconstruction };

// Which parameters of a band are sent.
struct ModeFlags {
  bool peaks = false;  // the band modes with peaks may occur
  bool exponent = false;
  bool sign = false;
  bool reverse = false;
};

// The same, fixed in advance, and apart for bands of noise.
struct Preset {
  bool copy;
  bool copy_exponent;
  bool sign;
  bool copy_reverse;
  bool peaks;
  bool noise;
  bool noise_exponent;
  bool noise_reverse;
  std::array<int8_t, 2> codes;  // in the two lists of presets; -1 for none
};

// Where a stream's tiles find their copy and noise flags.
enum class PresetMode : uint8_t {
  none,        // each tile sends them
  short_list,  // presets with codes up to 15
  long_list,   // presets with codes up to 31; the peak parameters are not sent
};

// Scales are in steps of this many dB, and each step has its coder.
inline constexpr int fine_scales = 1;
inline constexpr int coarse_scales = 3;

struct zwmadp_fex_gparams {
  Domain domain = Domain::coding;
  int nyquist = 0;      // Hz, as are all frequencies here
  int count_width = 0;  // bits of a band count

  BandShape shape;
  bool simple_bands = false;  // version 2: a subframe sends only the counts
  int start_freq = 0;
  int cutoff_freq = 0;
  int code_mode = 0;  // the step of the scales
  int mv_bins_idx = 0;

  PresetMode preset_mode = PresetMode::none;
  const Preset* preset = nullptr;
  ModeFlags preset_flags;  // without a preset: which of its flags a tile sends

  bool ext_flag = false;  // a copy may be longer than its source
  int ext_count = 0;      // ... which then spans this many kHz at least
  int param_a = 0;        // the Kind
  int param_b = 0;        // the range of motion vectors
  bool param_c = false;   // the noise between peaks has no vector of its own
  int param_d = 0;        // the threshold of peaks
  bool param_e = false;   // the channels share their band parameters
  bool param_f = false;   // peaks come without noise

  // The coding domain.
  bool start_fixed = false;  // it starts where the core ends
  bool stop_flag = false;    // ... and fills the core's holes too
  int start_param = 0;       // the narrowest hole
  int param_g = 0;           // the widest band of a hole
  int param_h = 0;           // the HoleSplit
  bool v1_style = false;     // a frame may use the syntax of version 1
  int scale_bins_idx = 0;

  // The reconstruction domain may also set the level of bands from bin 0 up to end_freq.
  bool recon_flag = false;  // their slope_table
  int recon_bands = 0;
  int recon_mode = 0;  // the step of their scales
  int end_freq = 0;

  // Version 3: a bit for each field.
  uint32_t update_mask = 0;   // those that are sent again
  uint32_t changed_mask = 0;  // of them, those that are sent in every subframe, not only in a frame's first
};

// Version 2 sends them in groups.
struct ParamGroups {
  bool layout = false;
  bool frequency = false;
  bool mode = false;
  bool basic = false;
};
inline constexpr ParamGroups all_groups = {true, true, true, true};

ParamGroups zwmadp_freqex_dec_group_flags(BitInput& bits);
Status zwmadp_freqex_dec_coding_global_param(zwmadp_fex_gparams& params, ParamGroups groups, BitInput& bits);
Status zwmadp_freqex_dec_recon_global_param(zwmadp_fex_gparams& params, ParamGroups groups, BitInput& bits);

// Which fields version 3 sends.
enum class Selector : uint8_t { all, both_masks, changed_mask, frame_update, subframe_update };

// An update has recon_bands only for a pass with `code_bs_coded`.
Status zwmadp_freqex_dec_global_param_v3(zwmadp_fex_gparams& params, Selector selector, BitInput& bits,
                                         bool code_bs_coded = false);

}  // namespace vemo::wma::frequency_ext
