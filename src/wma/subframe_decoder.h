#pragma once

#include "wma/audio.h"
#include "wma/bit_input.h"

namespace vemo::wma {

// What the frame driver needs from each of the three codings. A decoder keeps a reference to the audio object
// with which it was created, and all state of its own.
class SubframeDecoder {
 public:
  virtual ~SubframeDecoder() = default;

  // Before the first frame and at every discontinuity; a subframe under way is given up.
  virtual void reset() {}
  // Before a frame's header is read, and before the sample store hears of the frame.
  virtual void begin_frame() {}
  // Before each subframe: back to the first state of every parser.
  virtual void begin_subframe() = 0;
  // Chooses the subframe (see subframe.h) and leaves size_adj values at `coef` of each of its channels.
  // Called again after Status::need_input.
  virtual Status decode_subframe(BitInput& bits) = 0;
};

}  // namespace vemo::wma
