// The order of things in a frame, whatever its coding.
#include "wma/decoder.h"
#include "wma/subframe.h"

namespace vemo::wma {
namespace {

Status begin_frame(zwmad_dec_obj& dec) {
  ++dec.audio.frame_count;
  dec.subframes->begin_frame();
  return dec.audio.store->begin_frame();
}

// A Pro frame is filled up with zeros and a one.
Status skip_padding(BitInput& bits) {
  // Each bit is committed by itself, as the number of zeros is not known beforehand.
  for (bool is_end = false; !is_end;) {
    is_end = bits.flag();
    WMA_TRY(bits.commit());
  }
  return Status::ok;
}

Status count_frame(zwmad_dec_obj& dec) {
  const int frames_left = dec.audio.stream.version == 3 ? dec.bsr.bits.flag() : dec.driver.frames_left - 1;
  // The driver's count changes only after the commit has succeeded, so a failure here does not use
  // up a frame.
  WMA_TRY(dec.bsr.bits.commit());
  // A frame that has run into another packet was the last of its own.
  dec.driver.frames_left = dec.bsr.unvisited ? 0 : frames_left;
  dec.driver.is_first_of_packet = false;
  return Status::ok;
}

Status end_subframe(zwmad_dec_obj& dec) {
  FrameDriver& driver = dec.driver;
  WMA_TRY(dec.audio.store->end_subframe());
  // count_frame has already run for a last subframe, so frames_left here speaks of the frames
  // after this one.
  if (dec.audio.subframe.last) {
    driver.state = driver.frames_left > 0 ? FrameState::frame_start : FrameState::next_packet;
  } else {
    driver.state = FrameState::subframe_start;
  }
  close_subframe(dec.audio);
  return Status::ok;
}

}  // namespace

Status decode_next_subframe(zwmad_dec_obj& dec) {
  FrameDriver& driver = dec.driver;
  zwmad_audio_obj& audio = dec.audio;
  BitInput& bits = dec.bsr.bits;
  // Each call enters at the stored state and falls through to the end of one subframe. A step that
  // fails returns with the state unchanged, so the next call starts with that step again. A frame
  // of three subframes takes three calls: the second and third enter at subframe_start, and only
  // the third goes on through padding and more_frames.
  switch (driver.state) {
    case FrameState::next_packet:
      WMA_TRY(seek_first_frame(dec.bsr, audio.stream, audio.fresh, driver.frames_left));
      driver.is_first_of_packet = true;
      [[fallthrough]];
    case FrameState::frame_start:
      WMA_TRY(begin_frame(dec));
      driver.state = FrameState::header;
      [[fallthrough]];
    case FrameState::header:
      WMA_TRY(zwmad_vld_dec_hdr_frm(audio, bits, driver.is_first_of_packet));
      [[fallthrough]];
    case FrameState::subframe_start:
      dec.subframes->begin_subframe();
      driver.state = FrameState::subframe;
      [[fallthrough]];
    case FrameState::subframe:
      WMA_TRY(dec.subframes->decode_subframe(bits));
      if (!audio.subframe.last) break;
      driver.state = FrameState::padding;
      [[fallthrough]];
    case FrameState::padding:
      if (audio.stream.coding == Coding::pro) WMA_TRY(skip_padding(bits));
      driver.state = FrameState::more_frames;
      [[fallthrough]];
    case FrameState::more_frames: WMA_TRY(count_frame(dec));
  }
  return end_subframe(dec);
}

void zwmad_aud_reset(zwmad_dec_obj& dec) {
  // The driver is back at next_packet with no frames left, so decoding resumes by seeking the
  // first frame of a packet. The packet reader and the PCM output are not touched here.
  dec.driver = {};
  zwmad_reset_audio_obj(dec.audio);
  dec.subframes->reset();
}

}  // namespace vemo::wma
