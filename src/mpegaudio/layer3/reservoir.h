#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "mpegaudio/outcome.h"

namespace vemo::mpegaudio {

// The bytes of past frames that later frames may still use as their main data. After a reset, a frame may
// refer to bytes that never came: zeros then stand in for them, so that the bytes that did come keep their
// distances.
class Reservoir {
 public:
  static constexpr int capacity = 9600;

  // Adds the bytes that follow a frame's side information. The frame's main data starts `back` bytes before
  // them and is `bits` long. If it is all there, `decode(bytes)` is called with it, and it is dropped.
  Outcome add_frame(Bytes fresh, int back, int bits, auto decode) {
    const int start = fill_ - back;
    const Outcome outcome = place(fresh, start, bits);
    if (outcome != Outcome::decoded) return outcome;
    decode(Bytes(bytes_).subspan(start, (bits + 7) / 8));
    drop_before(start + bits / 8);
    return outcome;
  }

  void clear() { fill_ = gap_end_ = 0; }

 private:
  Outcome place(Bytes fresh, int start, int bits);
  void drop_before(int position);
  void insert_gap(int size);

  std::array<uint8_t, capacity> bytes_{};
  int fill_ = 0;
  int gap_end_ = 0;  // the bytes before it are stand-ins
};

}  // namespace vemo::mpegaudio
