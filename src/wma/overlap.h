// Sine windows and overlap-add. The transition between two subframes is as long as the shorter of them and is
// centred on their boundary. All sizes are powers of two, counted at the output rate.
#pragma once

#include <cstdint>

#include "wma/overlap_kernels.h"
#include "wma/status.h"
#include "wma/transform.h"

namespace vemo::wma {

struct zwmad_audio_obj;

// What a Pro subframe can do to its transitions. The default leaves them alone.
struct OverlapRule {
  bool ovl_at_start = true;  // a purely lossless subframe may switch hard at either end
  bool ovl_at_end = true;
  int limit = INT32_MAX;  // base-plus has a transition halved until it is no longer than this
};

// A transition, as positions in the 2 * size samples that are centred on a subframe.
struct Transition {
  int begin;
  int end;

  int length() const { return end - begin; }
};

// The transitions at the start and at the end of a subframe.
Transition zwmad_calc_q1_q2(const OverlapRule& rule, int prev_size, int size);
Transition zwmad_calc_q3_q4(const OverlapRule& rule, int size, int next_size);

// Joins the subframe just transformed, in place, to what precedes it in each of its channels. The samples
// that this finishes lose their fraction bits.
void zwmad_sub_frm_recon(zwmad_audio_obj& audio);

// --- The same between separate buffers, for channel extension. Fraction bits are kept. ---

// The transform of a block, or the half of it that waits for the next block.
struct Halves {
  int32_t* dct;
  const int32_t* dst;  // only for the modes that use it
  int size;            // of the block
};

struct OlaMode {
  bool dct;   // with `dst`: the previous block's `dct` holds finished samples
  bool dst;   // the DCT and the DST are averaged
  bool flip;  // the current block is reversed first, and the history is in forward order; may work in place
};

// Writes (previous.size + current.size) / 2 samples. Status::failed for a flip with a DST, or neither
// transform.
Status zwmad_ola_v3(const Transform& transform, const OverlapRule& rule, OlaMode mode, Halves previous,
                    Halves current, int32_t* output);

// Applies the analysis window to the 2 * size samples centred on a block.
void zwmad_apply_win(const Transform& transform, const OverlapRule& rule, int32_t* samples, int prev_size,
                     int size, int next_size);

// Folds 2 * size windowed samples in place into the inputs of a DCT-IV and, behind it, a DST-IV.
void zwmad_apply_reflection_v3(int32_t* samples, int size);

// Keeps one half of a block of `size` values.
void zwmad_shift_history_v3(int32_t* history, const int32_t* block, int size, bool second_half);

}  // namespace vemo::wma
