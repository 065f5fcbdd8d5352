/*
 * Turns descriptions of frames into Pro bitstreams, and decodes such streams with a chosen set of
 * codes. pro_stream has pro_frame write each frame: the subframe sizes come first, then the
 * frame's options, then each subframe with its channel groups, quantisers, masks and levels.
 * LevelWriter codes one channel's levels, first as vectors of four and then as pairs of run and
 * level. Fields that depend on a condition are mostly written with a width of zero when absent, so
 * the order of the puts is the order of the syntax.
 */
#include "wma/pro/writer.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "wma/decoder.h"
#include "wma/pro/mask_tables.h"

namespace vemo::test {
namespace {

using wma::StreamParams;
using wma::pro::GroupTransform;
using wma::pro::zwmadp_ch_grp;

// Bits that hold any value from 0 to `largest`: 255 needs 8 and 256 needs 9.
int width_for(int largest) { return floor_log2(largest) + 1; }

// Writes one channel and is used once, since the position and the chosen codes carry over from
// call to call. It keeps references to the bits and the format, which must outlive it.
class LevelWriter {
 public:
  LevelWriter(BitBuilder& bits, const LevelFormat& format)
      : bits_(bits), format_(format), random_(format.seed) {}

  void write(Levels levels) {
    const int count = format_.bands.edges[format_.bands.count];
    levels.resize(count);
    // The fixed variant has one choice for the whole channel, between the two run-level codes. Its
    // vector codes stay at index 0.
    if (!format_.is_adaptive) {
      indexes_[run_level] = static_cast<int>(format_.seed % 2);
      bits_.flag(indexes_[run_level] == 0);
    }
    // Without a given count, vectors end once a run of zeros is longer than count / 256, so after
    // 9 zeros for 2048 lines. The run goes on across vectors, hence its place outside the inner
    // loop.
    for (int run = 0, longest = 0; position_ < count; position_ += 4) {
      if (format_.vec_count ? position_ == 4 * *format_.vec_count : longest > count / 256) break;
      const auto vector = std::span(levels).subspan(position_, 4);
      put_magnitudes(vec4, vector);
      // Signs follow the magnitudes of the whole vector, with one bit for each level that is not
      // zero.
      for (const int level : vector) {
        bits_.put(level > 0, level != 0);
        longest = std::max(longest, run = level == 0 ? run + 1 : 0);
      }
    }
    // position_ moves past each written level, so k - position_ is the number of zeros before the
    // next one.
    for (int k = position_; k < count; ++k) {
      if (levels[k] == 0) continue;
      put_pair(k - position_, levels[k], width_for(count - 1));
      position_ = k + 1;
    }
    // Symbol 1 ends the list. It is left out when the last level sits on the last line, as the
    // position already tells the end.
    if (position_ < count) choose(run_level).code.put(bits_, 1);
  }

 private:
  // Returns the code for the current position, and in the adaptive variant may first write a new
  // choice to the stream. A choice holds for 1 to 6 bands. With 21 bands left and a run of 3, it
  // writes a 0 flag, the index in 3 bits, and 2 in width_for(19) = 5 bits.
  const LevelCode& choose(LevelCodeKind kind) {
    const int band = format_.bands.band_of(position_);
    if (format_.is_adaptive && band >= end_bands_[kind]) {
      const int left = format_.bands.count - band;
      const int run = std::min(left, 1 + static_cast<int>(random_() % 6));
      indexes_[kind] = static_cast<int>(random_() % 8);
      end_bands_[kind] = band + run;
      bits_.flag(run == left).put(indexes_[kind], 3).put(run - 1, run == left ? 0 : width_for(left - 2));
    }
    return level_codes(kind).by_index[indexes_[kind]];
  }

  // Writes the escape if no code has the value.
  bool put_value(LevelCodeKind kind, int64_t value) {
    // Must come before indexes_ is read below, as it may change the index.
    const LevelCode& first = choose(kind);
    const LevelCode& second = level_codes(kind).second;
    // Gives the size of the list when the value is not in it.
    const auto symbol_in = [&](const LevelCode& code) {
      return static_cast<int>(std::ranges::find(code.values, value) - code.values.begin());
    };
    const int listed = static_cast<int>(first.values.size());
    // Index 0 is a full code, and for run_level index 1 is too. Only the small codes above those
    // can pass a value on to the second code.
    const bool is_small = indexes_[kind] > (kind == run_level);
    if (symbol_in(first) < listed) {
      first.code.put(bits_, symbol_in(first));
    } else if (is_small && symbol_in(second) < std::ssize(second.values)) {
      // The symbols after the listed values are the escape and then the switch to the second code.
      // Run-level codes have their escape at symbol 0, so there the switch comes directly after
      // the list.
      first.code.put(bits_, listed + (kind != run_level));
      second.code.put(bits_, symbol_in(second));
    } else {
      first.code.put(bits_, kind == run_level ? 0 : listed);
      return false;
    }
    return true;
  }

  // A unary prefix gives the number of bytes: 300 needs 9 bits, so it is written as 10 and then 16
  // bits. Four bytes have the prefix 111 and only 31 bits of value. The | 1 gives zero a width of
  // one bit.
  void put_escape(int value) {
    const int bytes = (width_for(value | 1) + 7) / 8;
    bits_.put(bytes == 4 ? 7 : (1 << bytes) - 2, std::min(bytes, 3)).put(value, std::min(8 * bytes, 31));
  }

  // Packs the magnitudes four bits each, so {1, 0, -2, 0} is looked up as 0x1020. A magnitude of
  // 16 or more makes the value negative, which no code lists. After an escape the halves follow
  // with the next smaller kind; position_ has not moved, so they choose codes by the band where
  // the vector starts.
  void put_magnitudes(LevelCodeKind kind, std::span<const int32_t> levels) {
    int64_t packed = 0;
    for (const int level : levels)
      packed = kind == vec1 || std::abs(level) < 16 ? packed << 4 | std::abs(level) : -1;
    if (put_value(kind, packed)) return;
    // The single-level codes cover 0 to 99, so what gets here is at least 100.
    if (kind == vec1) return put_escape(std::abs(levels[0]) - 100);
    put_magnitudes(kind == vec4 ? vec2 : vec1, levels.first(levels.size() / 2));
    put_magnitudes(kind == vec4 ? vec2 : vec1, levels.last(levels.size() / 2));
  }

  // Looks up level << 8 | run, so level 2 after 3 zeros is 0x203. A run of 256 or more would spill
  // into the level and is escaped. The sign follows in both cases.
  void put_pair(int run, int level, int run_width) {
    if (!put_value(run_level, run < 256 ? int64_t{std::abs(level)} << 8 | run : -1)) {
      put_escape(std::abs(level));
      bits_.flag(run > 0);
      // After the flag for a run, 1 to 4 take a 0 and two bits, and longer ones take 10 and run -
      // 4 in full width.
      if (run > 4) bits_.put(0b10, 2).put(run - 4, run_width);
      if (run > 0 && run <= 4) bits_.flag(false).put(run - 1, 2);
    }
    bits_.flag(level > 0);
  }

  BitBuilder& bits_;
  const LevelFormat& format_;
  std::mt19937 random_;
  int position_ = 0;
  // By kind: the index of the code in use.
  std::array<int, 4> indexes_{};
  // By kind: the first band that the current choice no longer covers. Zero makes the first use of
  // each kind write a choice.
  std::array<int, 4> end_bands_{};
};

void put_transform(BitBuilder& bits, const zwmadp_ch_grp& group, int band_count) {
  const int n = std::popcount(group.members);
  if (n == 1) return;
  // The usual transform costs one bit: sum and difference for two channels, none for more. Any
  // other takes a 1 and then a bit that tells rotations from the remaining one.
  const bool is_shortest =
      group.transform == (n == 2 ? GroupTransform::sum_difference : GroupTransform::identity);
  bits.flag(!is_shortest).put(group.transform == GroupTransform::rotations, !is_shortest);
  if (group.transform == GroupTransform::rotations) {
    // One angle for each pair of channels, from -32 to 31; three channels have 3 angles and then 3
    // signs.
    for (int i = 0; i < n * (n - 1) / 2; ++i) bits.put(group.angles[i] + 32, 6);
    for (int i = 0; i < n; ++i) bits.flag(group.is_positive[i]);
  }
  if (group.transform == GroupTransform::identity) return;
  bits.flag(group.bands == UINT32_MAX);
  for (int band = 0; band < band_count && group.bands != UINT32_MAX; ++band)
    bits.flag(group.applies_to(band));
}

// Six bits hold -32 to 31, and either end announces more. What remains follows in groups of five
// bits, where 31 means that another comes. A change of 40 gives 31 and 9; 62 gives 31, 31 and 0,
// and that closing 0 is why the loop also runs for a rest of zero.
void put_quant_change(BitBuilder& bits, int change) {
  const int first = std::clamp(change, -32, 31);
  bits.put(first, 6);
  if (first != -32 && first != 31) return;
  for (int rest = std::abs(change - first); rest >= 0; rest -= 31) bits.put(std::min(rest, 31), 5);
}

// Writes each band as the difference from the one before, shifted by 60. Band 0 always gets 60, so
// mask[0] only serves as the base for mask[1]; {0, 5} gives 60, 65, 60 and so on.
void put_first_mask(BitBuilder& bits, const std::vector<int>& mask, int band_count) {
  static const PrefixCode code(wma::pro::first_mask_codewords);
  bits.put(0, 2);
  for (int band = 0; band < band_count; ++band) {
    code.put(bits, 60 + (band > 0 && band < std::ssize(mask) ? mask[band] - mask[band - 1] : 0));
  }
}

// `has_mask`: of the frame so far.
void put_subframe(BitBuilder& bits, const StreamParams& stream, ProSubframe subframe, bool is_first,
                  bool& has_mask) {
  const wma::BandLayout& bands = stream.bands_of(subframe.size);
  auto& channels = subframe.channels;
  channels.resize(stream.channels);
  bits.flag(subframe.plus.size() > 0);
  if (subframe.plus.size() > 0)
    bits.put(0, 2).put(15, 4).put(static_cast<int64_t>(subframe.plus.size()) - 1, 15).append(subframe.plus);
  bits.flag(false);
  put_groups(bits, subframe.groups, stream.channels, bands.count);
  for (const ProChannel& channel : channels) bits.flag(!channel.levels.empty());
  // With no coded channel the subframe ends here. has_mask stays as it is, so the masks are left
  // to a later subframe.
  if (std::ranges::all_of(channels, [](const ProChannel& channel) { return channel.levels.empty(); })) return;

  // The first channel decides for all of them.
  const bool has_counts = channels[0].vec_count.has_value();
  bits.flag(has_counts);
  for (const ProChannel& channel : channels)
    bits.put(channel.vec_count.value_or(0), has_counts ? width_for(subframe.size / 4) : 0);
  // The quantiser is stored relative to a base that grows with the depth: 90 at 16 bits, 135 at
  // 24.
  put_quant_change(bits, subframe.quant_idx - stream.bits_per_sample * 90 / 16);
  if (stream.channels > 1) {
    bits.put(6, 3);
    // Offsets from 1 to 64 can be written; zero costs only its flag.
    for (const ProChannel& channel : channels)
      bits.flag(channel.quant_offset).put(channel.quant_offset - 1, channel.quant_offset ? 6 : 0);
  }
  for (const ProChannel& channel : channels) {
    // The first subframe has no flag, as its masks are always present if it gets this far. Later
    // ones say whether they bring new masks.
    bits.put(!has_mask, !is_first);
    if (!has_mask) put_first_mask(bits, channel.mask, bands.count);
  }
  // Set only after the loop, so that every channel gets its mask in the same subframe.
  has_mask = true;
  for (const ProChannel& channel : channels) {
    // The position within the frame varies the codes from channel to channel, yet stays the same
    // when the frame is written again with another packet size.
    const auto seed = static_cast<unsigned>(bits.size());
    if (!channel.levels.empty())
      put_levels(bits, channel.levels,
                 {bands, (stream.enc_opts & pro_adaptive_option) != 0, channel.vec_count, seed});
  }
}

}  // namespace

zwmad_initdsc pro_descriptor(uint32_t channels, uint32_t bits, uint32_t adv_opts) {
  zwmad_initdsc descriptor = wma_descriptor(ZCMN_FORMAT_WMA_PRO, channels, bits, pro_options);
  descriptor.adv_opts = adv_opts;
  return descriptor;
}

void put_levels(BitBuilder& bits, Levels levels, const LevelFormat& format) {
  LevelWriter(bits, format).write(std::move(levels));
}

void put_groups(BitBuilder& bits, std::vector<zwmadp_ch_grp> groups, int channels, int band_count) {
  const auto all = static_cast<uint8_t>(low_mask(channels));
  if (groups.empty()) groups = {{.members = all}};
  bits.put(groups[0].pass, channels > 1);
  unsigned unassigned = all;
  for (size_t i = 0; i < groups.size(); ++i) {
    // Membership is written only while more than two channels are unassigned; the last two need no
    // bits.
    for (int c = 0; c < channels && std::popcount(unassigned) > 2; ++c)
      bits.put(groups[i].has(c), unassigned >> c & 1);
    put_transform(bits, groups[i], band_count);
    unassigned &= ~groups[i].members;
    if (groups[i].pass == 0) continue;
    // A list with a pass other than 0 must go on to a group with pass 0, or at() throws. That last
    // pass deals out all channels anew.
    bits.flag(groups.at(i + 1).pass);
    if (groups[i + 1].pass == 0) unassigned = all;
  }
}

BitBuilder pro_frame(const zwmad_initdsc& descriptor, const ProFrame& frame) {
  StreamParams stream;
  EXPECT_EQ(wma::derive_stream_params(descriptor, stream), wma::Status::ok);
  EXPECT_EQ(stream.max_sfrm, 16);
  BitBuilder bits;
  bits.flag(true);
  for (int left = stream.frame_size; const ProSubframe& subframe : frame.subframes) {
    const int level = stream.level_of(subframe.size);
    // No size is written once only the smallest subframe fits.
    if (left > stream.min_sfrm_size) bits.flag(level > 0).put(level - 1, level > 0 ? 2 : 0);
    left -= subframe.size;
  }
  if (stream.channels > 1) bits.flag(frame.mixing.has_value()).append(frame.mixing.value_or(BitBuilder()));
  bits.flag(frame.skip_start || frame.skip_end);
  for (const std::optional<int>& skip : {frame.skip_start, frame.skip_end}) {
    bits.put(skip.has_value(), frame.skip_start || frame.skip_end)
        .put(skip.value_or(0), skip ? width_for(stream.frame_size) : 0);
  }
  bool has_mask = false;
  for (const ProSubframe& subframe : frame.subframes)
    put_subframe(bits, stream, subframe, &subframe == frame.subframes.data(), has_mask);
  // The length counts itself and the 2 bits that close the frame: 14 bits for the field and 1000
  // of content give 1016.
  const int width = width_for(stream.packet_bits);
  return BitBuilder().put(width + static_cast<int64_t>(bits.size()) + 2, width).append(bits);
}

namespace {

// The bytes of the RIFF size that the `wma` fuzz target reads as its choices: interleaved output at the full
// rate, payloads of the block size, and the stand-in codes with none of their switches.
constexpr std::array<uint8_t, 3> seed_choices = {0x03, 0x00, 0x01};

// With VEMO_WMA_SEEDS naming a folder, each stream is also written there as a seed of the `wma` fuzz target,
// named after the test that made it. Its packets are made as small as its frames allow.
void save_as_seed(zwmad_initdsc descriptor, const std::vector<ProFrame>& frames,
                  const std::vector<BitBuilder>& written) {
  static const char* const folder = std::getenv("VEMO_WMA_SEEDS");
  if (!folder) return;
  // The packet header has at most 6 + 20 bits, and what closes a frame 2. The frames are written again, as
  // the width of their length field follows the packet size.
  const size_t largest = std::ranges::max(written, {}, &BitBuilder::size).size();
  // Rounded up to whole bytes: 1000 bits give (1000 + 35) / 8 = 129. Only this copy of the
  // descriptor changes, not the caller's stream.
  descriptor.block_align = static_cast<uint32_t>((largest + 28 + 7) / 8);
  std::vector<BitBuilder> rewritten(frames.size());
  std::ranges::transform(frames, rewritten.begin(),
                         [&](const ProFrame& frame) { return pro_frame(descriptor, frame); });
  ByteVector file = as_wav(v3_stream(descriptor, rewritten));
  std::ranges::copy(seed_choices, file.begin() + 4);

  // Numbers the streams of a test from 1, so that several from one test do not overwrite each
  // other.
  static std::map<std::string, int> streams_of_test;
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "-" + test.name();
  std::ofstream(std::string(folder) + "/" + name + "-" + std::to_string(++streams_of_test[name]) + ".wav",
                std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
}

}  // namespace

WmaStream pro_stream(const zwmad_initdsc& descriptor, const std::vector<ProFrame>& frames) {
  std::vector<BitBuilder> written(frames.size());
  std::ranges::transform(frames, written.begin(),
                         [&](const ProFrame& frame) { return pro_frame(descriptor, frame); });
  save_as_seed(descriptor, frames, written);
  return v3_stream(descriptor, written);
}

DecodedWma decode_pro(const WmaStream& stream, const wma::pro::TableSet& tables) {
  int32_t error = 0;
  const WmaDecoder decoder(wma::create_decoder(&stream.descriptor, &tables, &error));
  EXPECT_TRUE(decoder) << std::hex << error;
  return decode_wma(decoder.get(), stream.payloads);
}

}  // namespace vemo::test
