/*
 * Takes a frame from its coded bytes to subband samples. The side information is parsed first; the
 * reservoir then calls back once all the main data is there, and each granule is read for its
 * channels before joint stereo and the filters run. Spectra, scale factors, filter state and
 * reservoir live on between calls, so frames have to come in stream order.
 */
#include "mpegaudio/layer3/layer3.h"

#include "mpegaudio/layer3/spectrum.h"

namespace vemo::mpegaudio {

Outcome Layer3::zmp123d_vld_adata_l3(MpegHeader header, Bytes body, FrameSamples& samples) {
  SideInfo side;
  if (!zmp123d_vld_sinfo(header, body, side)) return Outcome::bad_side_info;
  // Even the shortest frame, of 24 bytes, holds its side information.
  return reservoir_.add_frame(body.subspan(side_info_size(header)), side.main_data_begin, side.main_data_bits,
                              [&](Bytes main_data) { decode_main_data(header, side, main_data, samples); });
}

// The scale factor values may stay, as the first granule of a frame reads or zeroes them all.
void Layer3::clear() {
  reservoir_.clear();
  for (HybridFilter& filter : filters_) filter.clear();
}

void Layer3::decode_main_data(MpegHeader header, const SideInfo& side, Bytes main_data,
                              FrameSamples& samples) {
  // Each granule starts where the side information says, even if the one before has read beyond its share.
  BitCursor bits(main_data);
  for (int index = 0; index < side.granule_count; ++index) {
    const auto& granules = side.granules[index];
    for (int channel = 0; channel < header.channels(); ++channel) {
      // The cursor goes by value, so this one still stands at the start of the channel's data for
      // the skip below.
      read_channel(header, granules[channel], channel, index > 0 ? side.scfsi[channel] : 0, bits);
      bits.skip(granules[channel].part2_3_length);
    }
    if (header.channels() == 2) zmp123d_js(header, granules[1], scale_factors_[1], spectra_);
    for (int channel = 0; channel < header.channels(); ++channel) {
      filters_[channel].run(granules[channel], spectra_[channel], samples[channel], index * subband_lines);
    }
  }
}

void Layer3::read_channel(MpegHeader header, const GranuleInfo& granule, int channel, uint32_t scfsi,
                          BitCursor bits) {
  // Scale factors count towards part2_3_length, so the end is fixed before they are read.
  const uint32_t end = bits.position() + granule.part2_3_length;
  ScaleFactors& factors = scale_factors_[channel];
  if (header.is_mpeg1()) {
    read_scale_factors_mpeg1(bits, granule, scfsi, factors);
  } else {
    read_scale_factors_lsf(bits, granule, is_intensity_channel(header, channel), factors);
  }
  read_spectrum(bits, end, granule, band_exponents(granule, factors, uses_ms_stereo(header)),
                spectra_[channel]);
}

}  // namespace vemo::mpegaudio
