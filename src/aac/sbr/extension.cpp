/*
 * Runs each channel of a decoded block through the QMF domain and writes the result back over its
 * samples. replicate analyses the core's samples, generates and adjusts the high bands if the
 * frame has SBR data, and reports how many bands are valid in which slots; synthesise then follows
 * that schedule. The matrix is scratch space shared by the channels, so one channel must be
 * finished before the next begins. What has to outlast the frame is in ChannelState.
 */
#include "aac/sbr/extension.h"

#include "vemo/aac.h"

namespace vemo::aac::sbr {
namespace {

// How many bands the slots of a frame have.
struct BandSchedule {
  int early_slots;  // which the previous frame's last envelope covers
  int early_bands;
  int bands;
};

// Fills the matrix from a frame of the core.
BandSchedule replicate(const ChannelData& data, const Channel& channel, ChannelState& state,
                       QmfMatrix& matrix) {
  std::ranges::copy(state.carried, matrix.begin());
  BandSchedule schedule = {0, 0, core_bands};
  if (data.element) {
    const Bands& range = data.element->tables.high;
    zaacd_a_fb(state.analysis, range.first(), channel.values.data(), matrix);
    zaacd_hf_gen(data, state.generator, matrix);
    zaacd_hf_adj(data, state.adjuster, matrix);
    // The first border may lie after slot 0. The slots before it still have the previous frame's
    // band count, so carried_bands must be read here, before it is replaced below.
    schedule = {data.grid.borders[0], state.carried_bands, range.end()};
  } else {
    zaacd_a_fb(state.analysis, core_bands, channel.values.data(), matrix);
  }
  // Saved after the adjustment, because an envelope may reach past the end of the frame and its
  // slots there are output by the next one.
  std::copy(matrix.end() - carried_slots, matrix.end(), state.carried.begin());
  state.carried_bands = schedule.bands;
  return schedule;
}

void synthesise(const QmfMatrix& matrix, BandSchedule schedule, SynthesisLine& line, Channel& channel) {
  int32_t* output = channel.values.data();
  zaacd_s_fb(line, 0, schedule.early_slots, schedule.early_bands, matrix, output);
  zaacd_s_fb(line, schedule.early_slots, frame_slots, schedule.bands, matrix, output);
}

}  // namespace

bool Extension::allocate(uint32_t mode) {
  // Other modes need neither record, so having none counts as success.
  if (mode != ZAACD_SBR_AND_PS && mode != ZAACD_SBR_ONLY) return true;
  signal = make_aligned<Signal>();
  if (mode == ZAACD_SBR_ONLY) return signal != nullptr;
  stereo = make_aligned<StereoSignal>();
  return signal && stereo;
}

void zaacd_sbr_init_state(Extension& extension) {
  // In place: an assignment would build these on the stack.
  std::construct_at(&extension.state);
  // Value-initialisation also zeroes members without an initialiser, such as carried_bands.
  if (extension.signal) std::construct_at(extension.signal.get());
  if (extension.stereo) std::construct_at(extension.stereo.get());
}

void zaacd_sbr_proc_ch(Extension& extension, RawBlock& block) {
  QmfMatrix& matrix = extension.signal->matrix;
  for (int slot = 0; slot < block.channel_count; ++slot) {
    ChannelState& state = extension.signal->channels[slot];
    const BandSchedule schedule =
        replicate(extension.frame.channels[slot], block.channels[slot], state, matrix);
    synthesise(matrix, schedule, state.synthesis, block.channels[slot]);
  }
}

void process_with_ps(Extension& extension, RawBlock& block) {
  auto& [states, left] = *extension.signal;
  auto& [stereo, right] = *extension.stereo;
  const ChannelData& data = extension.frame.channels[0];
  const BandSchedule schedule = replicate(data, block.channels[0], states[0], left);
  // replicate has already saved the carried slots, so they hold the mono signal from before this
  // step.
  if (data.element) ps::zaacd_ps(stereo, extension.state.ps, extension.frame.ps, left, right);
  synthesise(left, schedule, states[0].synthesis, block.channels[0]);
  // Without SBR data both outputs come from the same matrix, but each channel keeps its own
  // synthesis history.
  synthesise(data.element ? right : left, schedule, states[1].synthesis, block.claim(1));
  block.channel_count = 2;
}

}  // namespace vemo::aac::sbr
