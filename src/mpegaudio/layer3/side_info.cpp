/*
 * Parses the side information, first the fields of the frame and then those of each granule and
 * channel. All reads move one cursor, so their order is the format and must not change. The
 * granules' lengths are added up on the way, as the amount of main data to ask the reservoir for.
 * On failure `side` is only partly filled.
 */
#include "mpegaudio/layer3/side_info.h"

#include "common/bit_reader.h"

namespace vemo::mpegaudio {
namespace {

int read_field(BitCursor& bits, int width) { return static_cast<int>(bits.read(width)); }

bool read_switched_block(BitCursor& bits, GranuleInfo& granule) {
  granule.block_type = static_cast<BlockType>(bits.read(2));
  granule.mixed_block_flag = bits.flag();
  // Braces evaluate from left to right, which keeps the two reads in order.
  granule.table_select = {read_field(bits, 5), read_field(bits, 5), 0};
  for (int& gain : granule.subblock_gain) gain = read_field(bits, 3);
  // The regions are implied here. The second is long enough to take in all remaining entries, so
  // the third table is never reached.
  granule.region_entries = {granule.is_short() && !granule.mixed_block_flag ? 9 : 8, max_band_entries};
  return granule.block_type != BlockType::normal;
}

void read_normal_block(BitCursor& bits, GranuleInfo& granule) {
  for (int& table : granule.table_select) table = read_field(bits, 5);
  granule.region_entries = {read_field(bits, 4) + 1, read_field(bits, 3) + 1};
}

BandLayout layout_of(const GranuleInfo& granule) {
  if (!granule.is_short()) return BandLayout::long_bands;
  return granule.mixed_block_flag ? BandLayout::mixed_bands : BandLayout::short_bands;
}

bool read_granule(BitCursor& bits, MpegHeader header, int channel, GranuleInfo& granule) {
  constexpr int first_compress_with_preflag = 500;  // MPEG-2

  granule = {};
  granule.part2_3_length = read_field(bits, 12);
  granule.big_values = read_field(bits, 9);
  granule.global_gain = read_field(bits, 8);
  granule.scalefac_compress = read_field(bits, header.is_mpeg1() ? 4 : 9);
  if (const bool window_switching = bits.flag(); !window_switching) {
    read_normal_block(bits, granule);
  } else if (!read_switched_block(bits, granule)) {
    return false;
  }
  // MPEG-2 has no bit for this: it follows from the code, from 500 on, where the last of the plain
  // scale factor schemes begins.
  granule.preflag = header.is_mpeg1() ? bits.flag()
                                      : granule.scalefac_compress >= first_compress_with_preflag &&
                                            !is_intensity_channel(header, channel);
  granule.scalefac_scale = read_field(bits, 1);
  granule.count1table_select = read_field(bits, 1);
  granule.bands = &band_table(header, layout_of(granule));
  // These are pairs of lines, so a larger count would run past the end of the spectrum.
  return granule.big_values <= granule_lines / 2;
}

}  // namespace

bool zmp123d_vld_sinfo(MpegHeader header, Bytes bytes, SideInfo& side) {
  BitCursor bits(bytes);
  const int channels = header.channels();
  side.main_data_bits = 0;
  side.scfsi = {};
  if (header.is_mpeg1()) {
    side.granule_count = 2;
    side.main_data_begin = read_field(bits, 9);
    // With these, MPEG-1 stereo comes to 9 + 3 + 2 * 4 + 4 * 59 = 256 bits, the 32 bytes of
    // side_info_size.
    bits.skip(channels == 2 ? 3 : 5);  // private bits
    for (int channel = 0; channel < channels; ++channel) side.scfsi[channel] = bits.read(4);
  } else {
    side.granule_count = 1;
    side.main_data_begin = read_field(bits, 8);
    bits.skip(channels);  // private bits
  }

  for (int index = 0; index < side.granule_count; ++index) {
    for (int channel = 0; channel < channels; ++channel) {
      GranuleInfo& granule = side.granules[index][channel];
      if (!read_granule(bits, header, channel, granule)) return false;
      side.main_data_bits += granule.part2_3_length;
    }
  }
  return true;
}

}  // namespace vemo::mpegaudio
