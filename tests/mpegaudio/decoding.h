// Driving the MPEG audio decoder from the tests.
#pragma once

#include <string>
#include <vector>

#include "common/handle.h"
#include "support/fixtures.h"
#include "support/pcm.h"
#include "vemo/mp3file.h"
#include "vemo/mpegaudio.h"

namespace vemo::test {

using Frames = std::vector<ByteVector>;

// Splits a file into frames with the library's own reader. The loop ends at the first nonzero
// result, so an error in mid-file looks like the end; tests that care must check the number of
// frames.
inline Frames frames_of(const std::string& path) {
  const DiskFile file(path);
  zmp123fd_info info;
  const Scoped<zmp123fd_ctx, zmp123fd_delete> reader(zmp123fd_create(file.table(), nullptr, &info, nullptr));
  Frames frames;
  uint8_t buffer[ZMP123FD_MAX_FRAME_BYTES];
  for (uint32_t length;
       zmp123fd_get_frm(reader.get(), buffer, sizeof buffer, &length, nullptr, nullptr) == 0;) {
    frames.emplace_back(buffer, buffer + length);
  }
  return frames;
}

// Owns a decoder and the memory it writes to. Every decode replaces the samples and the status, so
// callers collect what they need before the next one.
class Mp3Decoder {
 public:
  explicit Mp3Decoder(const zmp123d_cfg& config = {1, 0, 2, 0}) {
    // Must come before create, which refuses to work until the module is initialised.
    zmp123_init();
    handle_.reset(zmp123d_create(&config, nullptr));
  }

  int decode(ByteVector frame) {
    const zcmn_bs_buf input = {frame.data(), static_cast<uint32_t>(frame.size())};
    // Clearing the descriptor first means that a refused frame does not pass off the byte counts
    // of the one before as its own. That also wipes the pointers, so they are set again for each
    // call.
    pcm = {};
    for (size_t slot = 0; slot < std::size(memory_); ++slot) pcm.data[slot] = memory_[slot];
    return zmp123d_decode(handle_.get(), &input, &pcm, &status);
  }

  // Resets after each failure.
  Samples decode_all(const Frames& frames) {
    Samples all;
    for (const ByteVector& frame : frames) {
      // After a failure the loop still goes on, and whatever PCM the call reported is still
      // appended.
      if (decode(frame) != ZMP123D_OK) reset();
      const Samples fresh = samples();
      all.insert(all.end(), fresh.begin(), fresh.end());
    }
    return all;
  }

  void reset() { zmp123d_reset(handle_.get()); }

  // Of the last frame.
  Samples samples(int slot = 0) const {
    Samples values;
    // An unused slot has no bytes and gives an empty result.
    if (pcm.bytes[slot] > 0)
      append_pcm(values, {static_cast<uint8_t*>(pcm.data[slot]), pcm.bytes[slot]}, pcm.bits);
    return values;
  }

  zcmn_pcm_buf pcm{};
  zcmn_dec_stat status{};

 private:
  Scoped<zmp123d_ctx, zmp123d_delete> handle_;
  // Each slot has room for two channels, as interleaved stereo goes into a single one.
  int16_t memory_[3][2 * ZMP123D_MAX_FRAME_SAMPLES] = {};
};

// A file that `command` makes from "$IN": three seconds of a sweep with clicks and noise.
inline std::string encoded_sweep(const std::string& name, const std::string& command) {
  const std::string input = made(
      "sweep.wav",
      "ffmpeg -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(200+1500*t)*t)+0.4*(random(0)-0.5)*lt(mod(t,0.25),0.02)|"
      "0.3*sin(2*PI*(200+1500*t)*t)+0.2*(random(1)-0.5)':s=48000:d=3\" $OUT");
  // The input path is quoted for the shell, and the assignment ends with a semicolon so that $IN
  // is already set when the command is expanded.
  return made(name, "IN='" + input + "'; " + command);
}

}  // namespace vemo::test
