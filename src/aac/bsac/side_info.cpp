/*
 * Decodes a layer's side information with the arithmetic decoder and spreads it over the frame
 * state: top planes to the bit planes, scale factors to each channel's stream, stereo modes to the
 * first channel's stream, and noise flags to the noise bands. The coding bands of all channels
 * come before the first scale factor. One reader serves the whole layer, so a failed symbol in one
 * channel ends the reading for the other too.
 */
#include "aac/bsac/side_info.h"

#include <optional>

#include "common/table_math.h"

namespace vemo::aac::bsac {
namespace {

constexpr int lowest_band_model = 7;
constexpr std::array<uint8_t, cband_si_types> cband_si_model_by_type = {
    0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 4, 0, 1, 2, 4, 5, 0, 1, 2, 4, 6, 4, 6, 5, 6, 6, 6, 6, 6, 6};

// Equal shares. The number of symbols must divide certainty, or the last entry would not come out
// as 0. For 4 symbols the entries are 12288, 8192, 4096 and 0.
template <int Symbols>
constexpr auto uniform_model = table_math::make_table<Symbols>([](int symbol) {
  return static_cast<uint16_t>(certainty - certainty / Symbols * (symbol + 1));
});

// Symbol 0 owns 11469 up to 16384, about 30%, so a set flag is the likelier one.
constexpr uint16_t ms_used_model[] = {11469, 0};
constexpr uint16_t stereo_info_model[] = {13926, 4096, 1638, 0};
constexpr Model noise_flag_model = uniform_model<2>;
constexpr Model noise_mode_model = uniform_model<4>;
constexpr Model noise_energy_model = uniform_model<512>;

// The order is that of the decoded symbols, which are cast to this type.
enum class StereoInfo : uint8_t { independent, mid_side, in_phase, out_of_phase };

class SideInfoReader {
 public:
  SideInfoReader(FrameState& frame, const Layer& layer) : frame_(frame), layer_(layer) {}

  bool has_failed() const { return has_failed_; }

  void read_coding_bands(int channel) {
    const int type = frame_.header.channels[channel].cband_si_type;
    const bool is_lowest = layer_.lines.first < coding_band_width;
    const Model model =
        frame_.tables.cband_si_models[is_lowest ? lowest_band_model : cband_si_model_by_type[type]];
    BitPlanes& planes = frame_.planes[channel];
    const int start = frame_.group_start(layer_.group);
    for (int band = layer_.coding_bands.first; band < layer_.coding_bands.end; ++band) {
      planes.cband_si[start / coding_band_width + band] = symbol(model);
    }
    for (int line = start + layer_.lines.first; line < start + layer_.lines.end; ++line) {
      planes.lines[line].next_plane = top_plane_of(planes.cband_si[line / coding_band_width]);
    }
  }

  void read_bands(int channel, bool is_base) {
    const ChannelHeader& header = frame_.header.channels[channel];
    const int model = is_base ? header.base_scf_model : header.enh_scf_model;
    first_noise_energy_.reset();
    for (int band = layer_.bands.first; band < layer_.bands.end; ++band) {
      const int entry = band_entry(layer_.group, band);
      // The first channel's pass reads the stereo mode and the noise flags for both channels, so
      // it must come before the second's, whose values depend on them.
      if (channel == 0) {
        read_stereo_mode(entry);
        if (band >= frame_.header.pns_start_sfb) read_noise_flags(entry);
      }
      const int value = read_scale_factor(channel, entry, model);
      // A band whose symbol fails keeps the scale factor it had.
      if (has_failed_) return;
      frame_.channels[channel].stream.scale_factors[entry] = value;
    }
  }

 private:
  // After a failure nothing more is read, and every symbol is 0.
  int symbol(Model model) {
    if (has_failed_) return 0;
    const int result = frame_.decoder.zaacd_bsac_ac_decode(model);
    has_failed_ = result == ArithmeticDecoder::failed;
    return has_failed_ ? 0 : result;
  }

  zaacd_stream_rec& shared() { return frame_.channels[0].stream; }

  void read_stereo_mode(int entry) {
    if (shared().ms_mask == MsMask::per_band) shared().ms_used[entry] = symbol(ms_used_model);
    if (shared().ms_mask != ms_by_stereo_info) return;
    switch (static_cast<StereoInfo>(symbol(stereo_info_model))) {
      case StereoInfo::independent: break;
      case StereoInfo::mid_side: shared().ms_used[entry] = true; break;
      case StereoInfo::in_phase: shared().codebooks[entry] = codebook::intensity_in_phase; break;
      case StereoInfo::out_of_phase: shared().codebooks[entry] = codebook::intensity_out_of_phase; break;
    }
  }

  // Frames with a plain M/S mask have no noise bands, whatever their header says.
  void read_noise_flags(int entry) {
    if (!frame_.header.has_noise || shared().ms_mask == MsMask::per_band || shared().ms_mask == MsMask::all)
      return;
    NoiseBand& noise = frame_.noise[entry];
    for (size_t channel = 0; channel < frame_.channels.size(); ++channel) {
      noise.in_channel[channel] = symbol(noise_flag_model);
    }
    // The mode is in the stream only for this combination; reading it in other cases would put the
    // decoder out of step.
    if (noise.in_channel[0] && noise.in_channel[1] &&
        shared().codebooks[entry] == codebook::intensity_out_of_phase) {
      noise.mode = symbol(noise_mode_model);
    }
  }

  // Or the noise energy, or the intensity position.
  int read_scale_factor(int channel, int entry, int model) {
    const bool is_noise = frame_.noise[entry].in_channel[channel];
    // The energy is coded once, and the bands then count down from it, this first one included.
    if (is_noise && !first_noise_energy_) first_noise_energy_ = symbol(noise_energy_model);
    // Model 0 takes nothing from the stream, and models 1 to 7 stand at 0 to 6 in the table.
    const int difference = model == 0 ? 0 : symbol(frame_.tables.scale_factor_models[model - 1]);
    if (is_noise) return first_noise_energy_.value_or(0) - difference;
    if (channel == 1 && codebook::is_intensity(shared().codebooks[entry])) {
      // Odd values stand for negative positions: 3 gives -2, and 4 gives 2.
      return difference % 2 == 0 ? difference / 2 : -(difference + 1) / 2;
    }
    // With a maximum of 160, a difference of 5 gives 55.
    return frame_.header.channels[channel].max_scalefactor - unity_scale_factor - difference;
  }

  static constexpr int unity_scale_factor = 100;

  FrameState& frame_;
  const Layer& layer_;
  std::optional<int> first_noise_energy_;  // of the channel at hand, in this layer
  bool has_failed_ = false;
};

}  // namespace

bool zaacd_bsac_side_info(FrameState& frame, const Layer& layer, bool is_base) {
  SideInfoReader reader(frame, layer);
  for (int channel = 0; channel < frame.header.channel_count; ++channel) reader.read_coding_bands(channel);
  for (int channel = 0; channel < frame.header.channel_count; ++channel) reader.read_bands(channel, is_base);
  return !reader.has_failed();
}

}  // namespace vemo::aac::bsac
