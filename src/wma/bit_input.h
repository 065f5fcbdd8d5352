// The bits that have arrived so far, and the one way in which this decoder's parsers resume.
//
// A frame may continue in the next packet at any bit. So the syntax is cut into elements, each of which is
// read whole or not at all: read on without looking at the end, commit, and only then change what cannot be
// done twice. If the bits ran out, commit() goes back to the start of the element and the caller hands
// Status::need_input up; the same call is made again when there is more.
//
//   const int delta = bits.read(6);
//   if (delta > limit) return bits.corrupt();
//   WMA_TRY(bits.commit());
//   gain += delta;
//
// A parser of several elements keeps a named state, and its loop counters, in its record:
//
//   switch (header.state) {
//     case State::gain:
//       WMA_TRY(read_gain(header, bits));
//       header.state = State::masks;
//       [[fallthrough]];
//     case State::masks:
//       for (; header.channel < channels; ++header.channel) WMA_TRY(read_mask(header, bits));
//   }
#pragma once

#include <cstdint>

#include "common/bit_reader.h"
#include "wma/status.h"

namespace vemo::wma {

// No element may be longer, whatever its bits: this much is carried from one packet to the next.
inline constexpr int max_element_bytes = 1024;

// Bits beyond the end can be read, and are arbitrary. An inner loop works on a local copy and assigns it
// back.
class BitInput : private BitCursor {
 public:
  enum class End : uint8_t {
    provisional,  // more will come
    final,        // a field that is all there: running out of it is a corruption
  };

  BitInput() = default;
  BitInput(Bytes bytes, uint32_t begin, uint32_t end, End kind = End::provisional)
      : BitCursor(bytes, begin), committed_(begin), end_(end), kind_(kind) {}

  using BitCursor::align;
  using BitCursor::flag;
  using BitCursor::max_width;
  using BitCursor::peek;
  using BitCursor::position;
  using BitCursor::read;
  using BitCursor::read_long;
  using BitCursor::skip;
  using BitCursor::word;

  // The same as read(), for arithmetic.
  VEMO_INLINE int number(int width) { return static_cast<int>(read(width)); }
  int32_t signed_number(int width) { return sign_extend(read_long(width), width); }

  // Negative when the element has run out of bits.
  VEMO_INLINE int32_t available() const { return static_cast<int32_t>(end_ - position()); }

  // Ends an element.
  VEMO_INLINE Status commit() {
    if (available() < 0) [[unlikely]] {
      seek(committed_);
      return kind_ == End::provisional ? Status::need_input : report_corruption();
    }
    committed_ = position();
    return Status::ok;
  }

  // These end an element whose value is wrong, unless that value came from beyond the end.
  Status fail(Status status) {
    WMA_TRY(commit());
    return status;
  }
  Status corrupt(const char* text = corruption_text) {
    WMA_TRY(commit());
    return report_corruption(text);
  }

 private:
  uint32_t committed_ = 0;
  uint32_t end_ = 0;
  End kind_ = End::provisional;
};

}  // namespace vemo::wma
