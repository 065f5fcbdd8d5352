// Turns a stream's packets into one run of bits, and finds the frames in it.
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "common/memory.h"
#include "wma/bit_input.h"
#include "wma/stream_params.h"

namespace vemo::wma {

// What a packet says about the frames that start in it.
struct PacketHeader {
  int frames = 1;        // version 3 tells only whether there is one
  uint32_t offset = 0;   // bits from the end of the header to the first of them
  bool is_entry = true;  // decoding can begin with it
};

// The buffer holds one packet at a fixed place. The unread bits of the one before are put where its header
// would end, so that an element that was cut lies in one piece again.
struct PacketReader {
  AlignedBuffer<uint8_t> buffer;
  BitInput bits;
  int received = 0;  // bytes of the current packet
  uint32_t header_word = 0;
  std::optional<int> sequence;            // of the latest packet; none when the next is not to be checked
  std::optional<PacketHeader> unvisited;  // the latest packet's, until its first frame has been sought
};

enum class Attached : uint8_t {
  in_order,
  after_loss,  // the packet does not continue the one before
  unusable,    // the format leaves no room for a packet header
};

// The width of a packet header.
int zwmad_get_hdrbits(const StreamParams& stream);

// Allocates the buffer, if need be, and forgets all input.
Status zwmad_bsr_init(PacketReader& reader, const StreamParams& stream);

// How many bytes the reader takes next: the rest of a packet, or a whole one.
int bytes_wanted(const PacketReader& reader, const StreamParams& stream);

// Appends at least one byte and at most bytes_wanted().
Attached zwmad_bsr_attch(PacketReader& reader, const StreamParams& stream, Bytes piece);

// Gives up the current packet, and lets the next one have any sequence number.
void zwmad_bsr_sup_pktloss(PacketReader& reader);

// Moves to the first frame that starts in a packet not yet visited, and tells how many start there.
Status seek_first_frame(PacketReader& reader, const StreamParams& stream, bool needs_entry, int& frames);

}  // namespace vemo::wma
