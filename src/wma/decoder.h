// The decoder's objects. Only the public interface, the frame driver and the tests see them.
#pragma once

#include "common/decoder_ops.h"
#include "common/handle.h"
#include "vemo/wma.h"
#include "wma/audio.h"
#include "wma/packet_reader.h"
#include "wma/pcm_output.h"
#include "wma/pro/pro_decoder.h"
#include "wma/subframe_decoder.h"

namespace vemo::wma {

enum class FrameState : uint8_t {
  next_packet,  // no further frame starts in the packets visited so far
  frame_start,
  header,
  subframe_start,
  subframe,
  padding,
  more_frames,
};

struct FrameDriver {
  FrameState state = FrameState::next_packet;
  int frames_left = 0;  // that start in the packet, the current one included
  bool is_first_of_packet = false;
};

struct zwmad_dec_obj {
  zwmad_audio_obj audio;
  Owned<SubframeDecoder> subframes;
  PacketReader bsr;
  FrameDriver driver;
  PcmOutput output;
};

// How far the decoder has got in the caller's bytes.
struct zwmad_payload_state {
  // Bytes that the packet reader has but that were not reported as consumed, so that the caller comes back
  // for the frames in them. The next input starts with them.
  size_t held = 0;
  bool stopped = false;  // by a failure, until the next reset
};

// Decodes up to the end of the next subframe, after which the sample store may have samples ready.
Status decode_next_subframe(zwmad_dec_obj& dec);

// Gives up the frame under way and all that it would have been joined to.
void zwmad_aud_reset(zwmad_dec_obj& dec);

int zwmad_dec(zwmad_ctx* handle, const zcmn_bs_buf* input, zcmn_pcm_buf* output, zwmad_dec_stat* status);

// zwmad_create with other codes for Pro than the library's own, for which null stands.
zwmad_ctx* create_decoder(const zwmad_initdsc* descriptor, const pro::TableSet* tables, int32_t* error);

}  // namespace vemo::wma

struct zwmad_ctx : vemo::Handle<vemo::magic_word("AC3D")> {
  vemo::zcmn_dec_ops<zwmad_ctx, zwmad_dec_stat> ops;
  vemo::wma::zwmad_payload_state payload;
  vemo::AlignedOwned<vemo::wma::zwmad_dec_obj> dec_obj;
};
