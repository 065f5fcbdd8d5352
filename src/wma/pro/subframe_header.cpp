/*
 * Parses a subframe's header in steps that can be taken up again. header.progress holds the state,
 * which moves on only after a step has returned ok, so a call after an interruption repeats just
 * the step that stopped. zwmad_vld_hdr_sfrm runs the common part first; the kind flag found there
 * sends control to the lossless or the lossy part, and either can end with the masks.
 */
#include "wma/pro/subframe_header.h"

#include <algorithm>

#include "wma/subframe.h"

namespace vemo::wma::pro {
namespace {

using State = SubframeHeader::State;

Status open(zwmad_audio_obj& audio, SubframeHeader& header) {
  WMA_TRY(open_v3_subframe(audio));
  for (const int c : audio.subframe.channels()) {
    ChannelMask& mask = header.channels[c].mask;
    // The mask is resampled for each subframe, but restarted only at the start of a frame.
    if (audio.subframe.start == 0) mask.begin_frame();
    zwmadp_prep_resamp_mask_v3_ch(audio, header.bark_resample, mask);
  }
  return Status::ok;
}

Status read_plus_length(SubframeHeader& header, BitInput& bits) {
  int length = 0;
  if (bits.flag()) {
    // Lengths of 1 to 3 fit these two bits. A 0 is followed by a four-bit width and a number of
    // that width, which is one less than the length: width 5 and number 9 mean 10 bits.
    length = bits.number(2);
    if (length == 0) length = bits.number(bits.number(4)) + 1;
  }
  header.progress.plus_length = length;
  header.plus.plus_bits_len = 0;
  // The length is held against the buffer only if there is one. Without a buffer nothing is
  // stored, so any length will do.
  const size_t room = 8 * header.plus.plus_bits.size();
  return room > 0 && static_cast<size_t>(length) > room ? bits.corrupt() : bits.commit();
}

Status read_plus_bits(SubframeHeader& header, BitInput& bits) {
  PlusField& field = header.plus;
  for (int& done = header.progress.plus_done; done < header.progress.plus_length;) {
    // A field of 10 bits comes as 8 and 2, and the last 2 are moved to the top of their byte.
    // `done` refers to the stored progress and grows after the commit, so bytes already taken are
    // not read again.
    const int width = std::min(header.progress.plus_length - done, 8);
    const auto byte = static_cast<uint8_t>(bits.read(width) << (8 - width));
    WMA_TRY(bits.commit());
    if (!field.plus_bits.empty()) {
      field.plus_bits[done / 8] = byte;
      field.plus_bits_len += width;
    }
    done += width;
  }
  return Status::ok;
}

Status read_kind(SubframeHeader& header, BitInput& bits) {
  header.is_lossless = bits.flag();
  // The header outlives the subframe, so these are set for lossy subframes too and do not linger
  // from an earlier lossless one.
  header.lossless.ll_pure = false;
  header.lossless.ll_seekable = true;
  return header.is_lossless && !header.allows_lossless ? bits.fail(Status::not_allowed) : bits.commit();
}

// With a coded channel, the vector counts and the first field of the quantiser index follow.
Status read_coded_channels(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits,
                           bool& is_any_coded) {
  const Subframe& subframe = audio.subframe;
  for (const int c : subframe.channels()) is_any_coded |= audio.ch_info[c].coded = bits.flag();
  header.quant_idx = {QuantIndex::usual_db(audio.stream)};
  header.vec_count_coded = false;
  if (!is_any_coded) return bits.commit();

  header.vec_count_coded = bits.flag();
  for (const int c : subframe.channels()) {
    // The width has to hold a count that fills the subframe: a size of 2048 gives 512 vectors, and
    // 9 + 1 = 10 bits.
    header.channels[c].vec_count =
        header.vec_count_coded ? bits.number(zwmad_log2((subframe.size + 3) / 4) + 1) : 0;
  }
  header.quant_idx.read_start(audio.stream, bits);
  return bits.commit();
}

Status read_channel_offsets(const Subframe& subframe, SubframeHeader& header, BitInput& bits) {
  const auto offsets = read_quant_offsets(subframe, bits);
  for (const int c : subframe.channels()) header.channels[c].quant_offset = offsets[c];
  return bits.commit();
}

Status read_masks(const Subframe& subframe, SubframeHeader& header, BitInput& bits) {
  const bool is_due = subframe.start == 0 && !header.is_lossless;
  // list_index is a place in coded_ch, not a channel number. As part of the progress it keeps
  // finished masks from being read twice.
  for (int& i = header.progress.list_index; i < subframe.coded_ch_count; ++i) {
    WMA_TRY(read_mask(subframe, is_due, header.channels[subframe.coded_ch[i]].mask, bits));
  }
  return Status::ok;
}

Status read_common_part(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  State& state = header.progress.state;
  switch (state) {
    case State::open:
      WMA_TRY(open(audio, header));
      state = State::plus_length;
      [[fallthrough]];
    case State::plus_length:
      WMA_TRY(read_plus_length(header, bits));
      state = State::plus_bits;
      [[fallthrough]];
    case State::plus_bits:
      WMA_TRY(read_plus_bits(header, bits));
      state = State::kind;
      [[fallthrough]];
    case State::kind:
      WMA_TRY(read_kind(header, bits));
      state = header.is_lossless ? State::lossless : State::groups;
      [[fallthrough]];
    // A call that resumes in a later state lands here at once and goes on to the second part.
    default: return Status::ok;
  }
}

Status read_lossy_part(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  State& state = header.progress.state;
  bool is_any_coded = false;
  switch (state) {
    case State::groups:
      WMA_TRY(read_channel_groups(audio, header.groups, bits));
      state = State::coded_channels;
      [[fallthrough]];
    case State::coded_channels:
      WMA_TRY(read_coded_channels(audio, header, bits, is_any_coded));
      // The header ends here without a coded channel: no index, offsets or masks are read.
      if (!is_any_coded) return Status::ok;
      state = State::quant_idx;
      [[fallthrough]];
    case State::quant_idx:
      WMA_TRY(header.quant_idx.zwmadp_vld_dec_qstepv3(bits));
      state = State::quant_offsets;
      [[fallthrough]];
    case State::quant_offsets:
      WMA_TRY(read_channel_offsets(audio.subframe, header, bits));
      state = State::masks;
      [[fallthrough]];
    default: return read_masks(audio.subframe, header, bits);
  }
}

Status read_lossless_part(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  const LosslessHeader& lossless = header.lossless;
  if (header.progress.state == State::lossless) {
    WMA_TRY(read_lossless_header(audio, header.lossless, bits));
    header.progress.state = State::masks;
  }
  // A pure lossless subframe has no masks to read, and takes its overlap at both ends from its own
  // header.
  if (!lossless.ll_pure) return read_masks(audio.subframe, header, bits);
  audio.subframe.overlap = {.ovl_at_start = lossless.ll_mix_a, .ovl_at_end = lossless.ll_mix_b};
  return Status::ok;
}

}  // namespace

Status zwmad_vld_hdr_sfrm(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits) {
  WMA_TRY(read_common_part(audio, header, bits));
  return header.is_lossless ? read_lossless_part(audio, header, bits) : read_lossy_part(audio, header, bits);
}

}  // namespace vemo::wma::pro
