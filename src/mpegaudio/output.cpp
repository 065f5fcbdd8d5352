/*
 * Turns a frame's synthesised Q31 samples into 8 or 16 bit PCM in the caller's buffers. write_pcm
 * settles the output format, then picks a formatter from one of two tables by layer, MPEG version
 * and channel count. The formatters are instances of mux, which hands over to a kernel for one
 * common case and otherwise to write_channels. That one mixes down or duplicates channels where
 * the output has another number than the stream, and leaves the storing to write_plane.
 */
#include "mpegaudio/output.h"

#include "mpegaudio/arithmetic.h"
#include "mpegaudio/kernels.h"

namespace vemo::mpegaudio {
namespace {

enum class Layout : uint8_t { interleaved, planar };

// Where the samples of one output channel go.
struct Plane {
  // Untyped, since only the template argument of write_plane tells the sample size.
  void* first;
  int stride;  // in samples
};

template <typename Sample>
int32_t convert(int32_t value) {
  // The shift keeps the top 16 bits for int16_t and the top 8 for int8_t. The result stays 32 bits
  // wide so that a downmix can add two of them without overflow.
  return round_off(value) >> (32 - 8 * sizeof(Sample));
}

// Stores `sample_at(j, slot)` in the order of time.
template <typename Sample>
void write_plane(Plane plane, int slots, auto sample_at) {
  auto* destination = static_cast<Sample*>(plane.first);
  for (int slot = 0; slot < slots; ++slot) {
    for (int j = 0; j < subbands; ++j) {
      // With stride 2, sample 5 of slot 2 lands (2 * 32 + 5) * 2 = 138 samples after the first,
      // which leaves the places between to the other channel.
      destination[(slot * subbands + j) * plane.stride] = static_cast<Sample>(sample_at(j, slot));
    }
  }
}

template <typename Sample>
void write_channels(const FrameSamples& samples, int slots, int stream_channels, int channels, Layout layout,
                    void* const* data) {
  for (int channel = 0; channel < channels; ++channel) {
    // Planar channels take consecutive entries of `data` from the left slot on. Interleaved
    // channel c starts c samples into data[0] and advances by the number of output channels.
    const Plane plane = layout == Layout::planar ? Plane{data[ZMP123D_LEFT_SLOT + channel], 1}
                                                 : Plane{static_cast<Sample*>(data[0]) + channel, channels};
    if (channels < stream_channels) {
      write_plane<Sample>(plane, slots, [&](int j, int slot) {
        // The channels are averaged after their conversion, and the shift rounds down: 3 and 4
        // give 3, -3 and -4 give -4.
        return (convert<Sample>(samples[0][j][slot]) + convert<Sample>(samples[1][j][slot])) >> 1;
      });
    } else {
      // For a mono stream the remainder is 0 for both outputs, so stereo output gets the same
      // samples twice.
      const ChannelSamples& source = samples[channel % stream_channels];
      write_plane<Sample>(plane, slots, [&](int j, int slot) { return convert<Sample>(source[j][slot]); });
    }
  }
}

// The formatter for frames of that many slots and channels.
template <int Slots, int StreamChannels, Layout Arrangement>
void mux(const FrameSamples& samples, int channels, int bits, void* const* data) {
  // Sizes other than 16 bits are stored as bytes. This is the one choice made at run time; the
  // rest follows from the template arguments.
  if (bits != 16) {
    write_channels<int8_t>(samples, Slots, StreamChannels, channels, Arrangement, data);
  } else if (Slots == max_slots && StreamChannels == 2 && Arrangement == Layout::interleaved) {
    // The kernel is given the output channel count too, because a stereo stream may still be asked
    // for as mono here.
    kernel::zmp123d_mux_l3_2ch_pck(samples, channels, static_cast<int16_t*>(data[0]));
  } else {
    write_channels<int16_t>(samples, Slots, StreamChannels, channels, Arrangement, data);
  }
}

// The first argument is the frame's length in slots of 32 samples: 18 make 576 samples, 36 make
// 1152 and 12 make 384.
constexpr auto zmp123d_mux_l3_1ch_pck_1 = mux<18, 1, Layout::interleaved>;
constexpr auto zmp123d_mux_l3_2ch_pck_1 = mux<18, 2, Layout::interleaved>;
constexpr auto zmp123d_mux_l3_1ch_pck = mux<36, 1, Layout::interleaved>;
constexpr auto zmp123d_mux_l3_2ch_pck = mux<36, 2, Layout::interleaved>;
constexpr auto zmp123d_mux_l2_1ch_pck = mux<36, 1, Layout::interleaved>;
constexpr auto zmp123d_mux_l2_2ch_pck = mux<36, 2, Layout::interleaved>;
constexpr auto zmp123d_mux_l1_1ch_pck = mux<12, 1, Layout::interleaved>;
constexpr auto zmp123d_mux_l1_2ch_pck = mux<12, 2, Layout::interleaved>;
constexpr auto zmp123d_mux_l3_1ch_unpck_1 = mux<18, 1, Layout::planar>;
constexpr auto zmp123d_mux_l3_2ch_unpck_1 = mux<18, 2, Layout::planar>;
constexpr auto zmp123d_mux_l3_1ch_unpck = mux<36, 1, Layout::planar>;
constexpr auto zmp123d_mux_l3_2ch_unpck = mux<36, 2, Layout::planar>;
constexpr auto zmp123d_mux_l2_1ch_unpck = mux<36, 1, Layout::planar>;
constexpr auto zmp123d_mux_l2_2ch_unpck = mux<36, 2, Layout::planar>;
constexpr auto zmp123d_mux_l1_1ch_unpck = mux<12, 1, Layout::planar>;
constexpr auto zmp123d_mux_l1_2ch_unpck = mux<12, 2, Layout::planar>;

// Mono and stereo of: layer III with one granule, layer III with two, layer II, layer I.
constexpr std::array zmp123d_tbl_fn_mux_pck = {
    zmp123d_mux_l3_1ch_pck_1, zmp123d_mux_l3_2ch_pck_1, zmp123d_mux_l3_1ch_pck, zmp123d_mux_l3_2ch_pck,
    zmp123d_mux_l2_1ch_pck,   zmp123d_mux_l2_2ch_pck,   zmp123d_mux_l1_1ch_pck, zmp123d_mux_l1_2ch_pck,
};
constexpr std::array zmp123d_tbl_fn_mux_unpck = {
    zmp123d_mux_l3_1ch_unpck_1, zmp123d_mux_l3_2ch_unpck_1, zmp123d_mux_l3_1ch_unpck,
    zmp123d_mux_l3_2ch_unpck,   zmp123d_mux_l2_1ch_unpck,   zmp123d_mux_l2_2ch_unpck,
    zmp123d_mux_l1_1ch_unpck,   zmp123d_mux_l1_2ch_unpck,
};

int formatter_index(MpegHeader header) {
  // The kind is 0 for layer III with one granule, 1 with two, 2 for layer II and 3 for layer I.
  // Stereo layer II thus gives 2 * 2 + 2 - 1 = 5, its place in both tables, whose order must match
  // this formula.
  const int kind = header.layer() == 3 ? header.is_mpeg1() : 4 - header.layer();
  return 2 * kind + header.channels() - 1;
}

}  // namespace

void write_pcm(const FrameSamples& samples, MpegHeader header, const zmp123d_cfg& config, zcmn_pcm_buf& pcm) {
  // A zero in `config` means a default: 16 bit samples here, and the stream's own channel count
  // below. These fields are set before the formatter runs, since it is called with them.
  const uint32_t sample_bytes = config.sample_bytes ? config.sample_bytes : 2;
  pcm.channels = config.channels ? static_cast<int>(config.channels) : header.channels();
  pcm.bits = static_cast<int>(8 * sample_bytes);
  pcm.sample_rate = header.sample_rate();
  pcm.interleaved = config.interleaved == 1;

  const auto& table = pcm.interleaved ? zmp123d_tbl_fn_mux_pck : zmp123d_tbl_fn_mux_unpck;
  table[formatter_index(header)](samples, pcm.channels, pcm.bits, pcm.data);

  const auto set_count = [&](int slot, uint32_t count) {
    pcm.samples[slot] = count;
    pcm.bytes[slot] = count * sample_bytes;
  };
  if (pcm.interleaved) {
    // One buffer holds the samples of all channels, so a stereo frame of 1152 counts 2304 samples,
    // or 4608 bytes at 16 bits. The planar counts below are per channel.
    set_count(0, header.samples_per_frame() * pcm.channels);
  } else {
    set_count(ZMP123D_LEFT_SLOT, header.samples_per_frame());
    set_count(ZMP123D_RIGHT_SLOT, header.samples_per_frame());
  }
}

}  // namespace vemo::mpegaudio
