// What a format brings to a worker: a reader of frames and a decoder for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "vemo/codec.h"
#include "vemo/file_access.h"
#include "vemo/media_type.h"

namespace vemo::engine {

// What readers and the window producer return beside VEMO_OK and errors.
inline constexpr int end_of_data = 1;

struct FrameInfo {
  uint32_t length = 0;
  int64_t start = 0;  // in ticks
  int64_t end = 0;
};

class Reader {
 public:
  virtual ~Reader() = default;

  // Both return the module's own code: 0, end_of_data, or anything else for a failure.
  virtual int seek(int64_t target, int64_t& reached) = 0;
  virtual int read(std::span<uint8_t> buffer, FrameInfo& frame) = 0;

  // The worker's quit flag. A seek that has to read its way to the target fails once it is set.
  const std::atomic<bool>* quit = nullptr;

 protected:
  bool is_quitting() const { return quit && quit->load(std::memory_order_relaxed); }
  // The quit flag, for a module that searches on its own.
  zcmn_stop stop_check() const {
    if (!quit) return {};
    return {[](const void* flag) -> int32_t {
              return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
            },
            quit};
  }
};

// Writes interleaved 16-bit PCM through slot 0, and reports its byte count and its channels.
class Decoder {
 public:
  struct Traits {
    const char* call;  // the module's decode function, for the log
    zcmn_mt media_type;
    int input_maximum;   // bytes of one frame
    int output_maximum;  // bytes that one call may write
    // The input is a payload that takes several calls, each reporting the bytes it consumed. After a failure
    // the same bytes are tried again; a call without PCM ends the payload.
    bool decodes_in_steps = false;
  };

  struct Outcome {
    int result;  // the module's own code; 0 for success
    bool has_pcm;
    uint32_t bytes_consumed = 0;
  };

  explicit Decoder(const Traits& its_traits) : traits(its_traits) {}
  virtual ~Decoder() = default;

  virtual Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) = 0;
  virtual void reset() = 0;

  const Traits traits;
};

}  // namespace vemo::engine
