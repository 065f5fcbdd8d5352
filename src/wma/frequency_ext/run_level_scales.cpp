// The coder of coarse scales. The magnitudes of all sets of one mode are one string of runs and levels; the
// signs of all modes follow.
#include "wma/frequency_ext/scales.h"

namespace vemo::wma::frequency_ext {
namespace {

struct RunLevel {
  int run;
  int level;
};

struct RunLevelClass {
  Tree Codes::*tree;
  int32_t run_value;  // what a run consists of
  bool has_escape;
  std::array<uint8_t, 11> runs;  // how many of each level have a symbol

  int runs_of(int level) const { return level < std::ssize(runs) ? runs[level] : 0; }
};

// By scale mode, from ScaleMode::absolute on. The mode before it shares that one's.
constexpr RunLevelClass classes[] = {
    {&Codes::zwmadp_tbl_fex_rl_a, 1, true, {13, 0, 10, 8, 7, 5, 4, 4, 4, 4, 3}},
    {&Codes::zwmadp_tbl_fex_rl_b, 1, false, {17, 0, 13, 9, 7, 5, 3, 3}},
    {&Codes::zwmadp_tbl_fex_rl_c, interpolation_marker, false, {25, 25, 21, 17, 13, 9}},
    {&Codes::zwmadp_tbl_fex_rl_d, 0, true, {0, 10, 8, 5, 4, 2}},
    {&Codes::zwmadp_tbl_fex_rl_e, 0, true, {0, 18, 6, 6, 1, 1}}};

const RunLevelClass& class_of(ScaleMode mode) { return classes[std::max(static_cast<int>(mode) - 1, 0)]; }

RunLevel zwmadp_freqex_dec_rl_escape(BitInput& bits) {
  const int run = read_continued(4, bits);
  return {run, 1 + read_continued(3, bits, interpolation_marker - 1)};
}

RunLevel read_pair(const Codes& codes, const RunLevelClass& code, BitInput& bits) {
  int symbol = zwmad_huff_dec_get(codes.*code.tree, bits);
  for (int level = 0; level < std::ssize(code.runs); symbol -= code.runs[level++]) {
    if (symbol < code.runs[level]) return {symbol, level};
  }
  auto [run, level] = zwmadp_freqex_dec_rl_escape(bits);
  if (level == code.run_value) level = 0;
  return {run + code.runs_of(level), level};
}

class RunLevelReader {
 public:
  RunLevelReader(Tile& tile, int values_before)
      : codes_(tile.plus.codes().fex),
        bits_(tile.bits),
        entries_(tile.fex.scratch.entries.span().subspan(values_before)),
        sign_words_(tile.fex.scratch.sign_words) {}

  Status read_magnitudes(const RunLevelClass& code, int count) {
    const int end = entry_count_ + count;
    RunLevel pair{};
    while (entry_count_ < end) {
      pair = read_pair(codes_, code, bits_);
      if (pair.level > interpolation_marker) return bits_.fail(Status::failed);
      if (entry_count_ + pair.run >= std::ssize(entries_)) return bits_.corrupt();
      WMA_TRY(bits_.commit());
      std::fill_n(&entries_[entry_count_], pair.run, code.run_value);
      entry_count_ += pair.run;
      entries_[entry_count_++] = pair.level;
      signs_needed_ += (code.run_value == 1 ? pair.run : 0) + (pair.level != 0);
    }
    if (entry_count_ > end) take_signs_from_excess(code, pair, end);
    return Status::ok;
  }

  void read_signs() {
    while (sign_count_ < signs_needed_) zwmadp_freqex_pack_sign_bits(bits_.read(1));
  }

  // The values, in the order in which their magnitudes were read.
  int32_t next_value() {
    const int32_t entry = entries_[next_entry_++];
    if (entry == 0 || entry == interpolation_marker || next_sign_ >= sign_count_) return entry;
    const bool is_negative = sign_words_[next_sign_ / 32] >> (31 - next_sign_ % 32) & 1;
    ++next_sign_;
    return is_negative ? -entry : entry;
  }

 private:
  void zwmadp_freqex_pack_sign_bits(uint32_t value) {
    uint32_t& word = sign_words_[sign_count_ / 32];
    const int used = sign_count_++ % 32;
    word = (used > 0 ? word : 0) | value << (31 - used);
  }

  // The last pair may run on beyond the end, and then spells the first signs. Without an escape, the longest
  // run may have been cut off, so that its level tells nothing.
  void take_signs_from_excess(const RunLevelClass& code, RunLevel last, int end) {
    const bool is_cut = !code.has_escape && last.run == code.runs_of(last.level) - 1;
    const int excess = entry_count_ - end - is_cut;
    if (code.run_value == 1) {
      signs_needed_ -= is_cut ? excess : excess - 1;
    } else {
      signs_needed_ -= !is_cut || last.level != 0;
    }
    for (const int32_t entry : entries_.subspan(end, excess))
      zwmadp_freqex_pack_sign_bits(entry == interpolation_marker ? 0 : entry);
    entry_count_ = end;
  }

  const Codes& codes_;
  BitInput& bits_;
  std::span<int32_t> entries_;
  std::span<uint32_t> sign_words_;  // the first sign on top
  int entry_count_ = 0;
  int sign_count_ = 0;
  int signs_needed_ = 0;
  int next_entry_ = 0;
  int next_sign_ = 0;
};

}  // namespace

Status zwmadp_freqex_dec_scales_c3(Tile& tile, const ScaleRequest& request) {
  const int offset = read_set_modes(coarse_scales, request, tile.bits);
  RunLevelReader reader(tile, request.values_before);
  for (const RunLevelClass& code : classes) {
    int count = 0;
    for (const ScaleSet& set : request.sets) {
      if (&class_of(set.mode) == &code) count += static_cast<int>(coded_values(set).size());
    }
    WMA_TRY(reader.read_magnitudes(code, count));
  }
  reader.read_signs();
  for (const RunLevelClass& code : classes) {
    for (const ScaleSet& set : request.sets) {
      if (&class_of(set.mode) != &code) continue;
      const int sign = set.mode == ScaleMode::plain ? -1 : 1;
      for (int32_t& value : coded_values(set)) value = sign * (reader.next_value() + offset);
    }
  }
  return tile.bits.commit();
}

}  // namespace vemo::wma::frequency_ext
