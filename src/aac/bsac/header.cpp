/*
 * Reads the two headers of a frame into a Header and into the channels' streams. read_header must
 * run first: read_general_info needs its rate index, goes on from the same cursor, and fills in
 * its noise fields. The window layout is copied to each channel, while the stereo mode goes to the
 * first one alone.
 */
#include "aac/bsac/header.h"

#include "aac/decoder/channel_stream.h"
#include "vemo/aac.h"

namespace vemo::aac::bsac {
namespace {

int read_field(BitCursor& bits, int width) { return static_cast<int>(bits.read(width)); }

// The channels of a frame share their windows.
bool zaacd_bsac_window_grouping(int rate_index, WindowLayout layout, std::span<Channel> channels) {
  // A layout with more bands than its table has still reaches the channels, but with max_sfb at 0,
  // so loops over its bands do nothing.
  const bool is_valid = zaacd_window_grouping(rate_index, layout) == ZAAC_OK;
  if (!is_valid) layout.max_sfb = 0;
  for (Channel& channel : channels) channel.stream.layout = layout;
  return is_valid;
}

}  // namespace

Header read_header(BitCursor& bits, int rate_index, int channel_count) {
  Header header = {};
  header.rate_index = rate_index;
  header.channel_count = channel_count;
  const std::span<ChannelHeader> channels = std::span(header.channels).first(channel_count);
  header.frame_bits = 8 * read_field(bits, 11);
  bits.skip(4);  // bsac_header_length, which parsing finds anyway
  header.is_segmented = bits.flag();
  header.top_layer = read_field(bits, 6);
  header.base_snf = read_field(bits, 2) + 1;
  // The channels' values stand together here, ahead of base_band, so this loop cannot be merged
  // with the next.
  for (ChannelHeader& channel : channels) channel.max_scalefactor = read_field(bits, 8);
  header.base_band = read_field(bits, 5);
  for (ChannelHeader& channel : channels) {
    channel.cband_si_type = read_field(bits, 5);
    channel.base_scf_model = read_field(bits, 3);
    channel.enh_scf_model = read_field(bits, 3);
    channel.max_sfb_si_len = read_field(bits, 4);
  }
  return header;
}

bool read_general_info(BitCursor& bits, Header& header, std::span<Channel> channels) {
  WindowLayout layout = {};
  read_window_fields(bits, layout);
  if (!zaacd_bsac_window_grouping(header.rate_index, layout, channels)) return false;
  header.has_noise = bits.flag();
  if (header.has_noise) header.pns_start_sfb = read_field(bits, 6);
  if (channels.size() == 2) {
    zaacd_stream_rec& first = channels[0].stream;
    first.ms_mask = static_cast<MsMask>(bits.read(2));
    // Only MsMask::all marks bands here; in the modes that go band by band, the side information
    // sets the flags later.
    first.ms_used.fill(first.ms_mask == MsMask::all);
  }
  for (Channel& channel : channels) {
    // The number of windows decides how much TNS data there is, so the layout must be in place by
    // now.
    read_tns_data(bits, channel.stream);
    bits.skip(1);  // ltp_data_present; there is no prediction here
  }
  bits.align();
  return true;
}

}  // namespace vemo::aac::bsac
