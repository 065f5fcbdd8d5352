// Raw data blocks of AAC, written by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "aac/syntax.h"
#include "support/byte_builder.h"

namespace vemo::test {

using PutBits = std::function<void(BitBuilder&)>;

// One individual_channel_stream() at 44,100 Hz. Every band is a section of its own.
struct ChannelSpec {
  aac::WindowSequence sequence = aac::WindowSequence::only_long;
  int grouping = 0;  // scale_factor_grouping
  int max_sfb = 4;
  int scale_factor = 160;            // of every band; in an intensity band the position is 0
  int book = aac::codebook::escape;  // or zero, reserved or an intensity book
  std::vector<int32_t> lines = {};   // in stream order; zeros where it ends
  // Each is what follows a flag that is set when it is given.
  PutBits prediction = {};
  PutBits pulses = {};
  PutBits tns = {};
  PutBits gain_control = {};
};

struct ProgramSpec {
  struct Element {
    aac::ElementId id;
    int tag;
  };

  int profile = 1;
  uint32_t sample_rate = 44100;
  std::vector<Element> front = {};
  int coupling_count = 0;
  int comment_length = 0;
};

void put_difference(BitBuilder& bits, int difference);
void put_channel(BitBuilder& bits, const ChannelSpec& channel, bool common_window = false);
void put_program_config(BitBuilder& bits, const ProgramSpec& program);

// BlockBuilder().sce(channel).end() is a block.
class BlockBuilder {
 public:
  BlockBuilder& sce(const ChannelSpec& channel = {}, int tag = 0) {
    return single(aac::ElementId::sce, channel, tag);
  }
  BlockBuilder& lfe(const ChannelSpec& channel = {}) { return single(aac::ElementId::lfe, channel, 0); }
  // With a common window. For `ms_mask` 1, every band's ms_used is set.
  BlockBuilder& cpe(const ChannelSpec& left = {}, const ChannelSpec& right = {}, int ms_mask = 0,
                    int tag = 0);
  BlockBuilder& pce(const ProgramSpec& program);
  // `count` bytes, of which the first four bits are the extension type and the others zeros.
  BlockBuilder& fill(int type, int count);
  // An element whose content `put` writes.
  BlockBuilder& element(aac::ElementId id, const PutBits& put);
  std::vector<uint8_t> end() { return bits_.put(7, 3).bytes(); }

 private:
  BlockBuilder& single(aac::ElementId id, const ChannelSpec& channel, int tag);

  BitBuilder bits_;
};

}  // namespace vemo::test
