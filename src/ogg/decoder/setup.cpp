/*
 * Takes the header packets of a stream and builds the records that decoding works from.
 * zvorbisd_vld_hdr_pkt repeats read_header, which checks the signature and branches on the packet
 * type. The identification has to come first, because its channel count and block sizes determine
 * how the setup is read; comments are stepped over. SetupReader then fills the lists of a new
 * Setup in the order of the packet, checking references against the lists already read.
 */
#include "ogg/decoder/setup.h"

#include <string_view>

#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

enum PacketType { identification_packet = 1, comment_packet = 3, setup_packet = 5 };

// For all codebooks together. Real streams have some ten thousand entries.
constexpr int max_entries = 1 << 20;

int require(bool well_formed) { return well_formed ? ZVORBISD_OK : ZVORBISD_BAD_HEADER; }

bool read_signature(zvorbis_bsr& bits) {
  return std::ranges::all_of(std::string_view("vorbis"),
                             [&](char letter) { return read_field(bits, 8) == letter; });
}

// The count can be any 32-bit number from the stream, so the loop also ends once the reader has
// run out of bits.
void skip_bytes(zvorbis_bsr& bits, uint32_t count) {
  for (; count > 0 && !bits.overrun(); --count) read_field(bits, 8);
}

// Collects the fields in a local record and copies it to `taken` after the last check, so a bad
// header changes nothing. A channel count other than 0 marks the header as taken.
int read_identification(zvorbis_bsr& bits, Identification& taken) {
  if (taken.channels != 0) return ZVORBISD_REPEATED_HEADER;
  if (zvorbis_bsr_read_le32(bits, 32) != 0) return ZVORBISD_BAD_HEADER;  // the version

  Identification stream;
  stream.channels = read_field(bits, 8);
  // Too many channels is a limit of this decoder and gets its own result; a count of 0 is
  // malformed and is caught below.
  if (stream.channels > max_channels) return ZVORBISD_UNSUPPORTED;
  stream.sample_rate = zvorbis_bsr_read_le32(bits, 32);
  skip_bytes(bits, 12);  // three bit rates
  // Each size is stored as a power of two, the short one first: 8 gives 256 and 11 gives 2048.
  // Four bits allow 1 to 32768, so the range is checked next.
  for (int& size : stream.block_sizes) size = 1 << read_field(bits, 4);

  const auto [short_size, long_size] = stream.block_sizes;
  const bool sizes_fit =
      min_block_size <= short_size && short_size <= long_size && long_size <= max_block_size;
  if (stream.channels == 0 || stream.sample_rate == 0 || !sizes_fit || !zvorbis_bsr_eop_chk(bits)) {
    return ZVORBISD_BAD_HEADER;
  }
  taken = stream;
  return ZVORBISD_OK;
}

// Each text is a 32-bit length followed by that many bytes. The number of comments also comes from
// the stream, which is why that loop watches for the end of the bits too.
int skip_comments(zvorbis_bsr& bits) {
  const auto skip_text = [&] { skip_bytes(bits, zvorbis_bsr_read_le32(bits, 32)); };
  skip_text();  // the vendor's
  for (uint32_t count = zvorbis_bsr_read_le32(bits, 32); count > 0 && !bits.overrun(); --count) skip_text();
  return require(zvorbis_bsr_eop_chk(bits));
}

// Each step gives a ZVORBISD_ result.
class SetupReader {
 public:
  SetupReader(zvorbis_bsr& bits, const Identification& stream, Setup& setup)
      : bits_(bits), stream_(stream), setup_(setup) {}

  // The order is that of the packet and also that of the references: floors and residues name
  // books, mappings name floors and residues, and modes name mappings. The transform tables come
  // last, when the whole packet has proved well formed.
  int read() {
    int result = read_list(8, setup_.books, &SetupReader::read_book);
    if (result == ZVORBISD_OK) result = skip_time_transforms();
    if (result == ZVORBISD_OK) result = read_list(6, setup_.floors, &SetupReader::read_floor);
    if (result == ZVORBISD_OK) result = read_list(6, setup_.residues, &SetupReader::read_residue);
    if (result == ZVORBISD_OK) result = read_list(6, setup_.mappings, &SetupReader::read_mapping);
    if (result == ZVORBISD_OK) result = read_list(6, setup_.modes, &SetupReader::read_mode);
    if (result == ZVORBISD_OK) result = require(zvorbis_bsr_eop_chk(bits_));
    if (result != ZVORBISD_OK) return result;
    return mdct_lut_init(setup_.mdct, stream_.block_sizes) ? ZVORBISD_OK : ZVORBISD_NO_MEMORY;
  }

 private:
  int field(int count) { return read_field(bits_, count); }
  Codebooks books() const { return setup_.books.span(); }

  // The count is stored less one, so a list has at least one record: an 8-bit field of 0 means 1
  // record, 255 means 256. The list gets its full size before the first record is read, and later
  // records can therefore point into it.
  template <typename Record>
  int read_list(int count_bits, AlignedBuffer<Record>& records, int (SetupReader::*read_record)(Record&)) {
    if (!records.allocate(field(count_bits) + 1)) return ZVORBISD_NO_MEMORY;
    for (Record& record : records) {
      if (const int result = (this->*read_record)(record); result != ZVORBISD_OK) return result;
    }
    return ZVORBISD_OK;
  }

  int read_book(zvorbisd_book& book) { return read_codebook(bits_, entry_budget_, book); }
  int read_residue(zvorbisd_residue& residue) { return vorbis::read_residue(bits_, books(), residue); }

  // Placeholders, which must be 0.
  int skip_time_transforms() {
    for (int count = field(6) + 1; count > 0; --count) {
      if (field(16) != 0) return ZVORBISD_BAD_HEADER;
    }
    return ZVORBISD_OK;
  }

  int read_floor(Floor& floor) {
    switch (field(16)) {
      // The variant is switched to the right floor first and then filled in place.
      case 0: return read_floor0(bits_, books(), stream_.block_sizes, floor.emplace<zvorbisd_floor0>());
      case 1: return read_floor1(bits_, books(), floor.emplace<zvorbisd_floor1>());
      default: return ZVORBISD_BAD_HEADER;
    }
  }

  // Optional parts have a flag in front. Without it there is one submap, and no coupling.
  int read_mapping(zvorbisd_mapping& mapping) {
    if (field(16) != 0) return ZVORBISD_BAD_HEADER;  // the type
    mapping.submap_count = field(1) ? field(4) + 1 : 1;
    mapping.coupling_count = field(1) ? field(8) + 1 : 0;
    // With one or two channels, every value of such a field is a channel.
    const int channel_bits = bit_length(stream_.channels - 1);
    // Two channels need bit_length(1) = 1 bit for each number. With one channel the fields have no
    // bits, both numbers come out equal, and a coupling step is refused.
    for (auto& [magnitude, angle] : std::span(mapping.coupling).first(mapping.coupling_count)) {
      magnitude = field(channel_bits);
      angle = field(channel_bits);
      if (magnitude == angle) return ZVORBISD_BAD_HEADER;
    }
    if (field(2) != 0) return ZVORBISD_BAD_HEADER;  // reserved

    for (uint8_t& submap : std::span(mapping.submap_of_channel).first(stream_.channels)) {
      // With a single submap the packet stores no numbers here, and each channel belongs to submap
      // 0.
      submap = mapping.submap_count > 1 ? field(4) : 0;
      if (submap >= mapping.submap_count) return ZVORBISD_BAD_HEADER;
    }
    for (auto& [floor, residue] : std::span(mapping.submaps).first(mapping.submap_count)) {
      // The value is not used, but its bits must be read to reach the floor number.
      field(8);  // the time transform
      floor = field(8);
      residue = field(8);
      if (floor >= setup_.floors.size() || residue >= setup_.residues.size()) return ZVORBISD_BAD_HEADER;
    }
    return ZVORBISD_OK;
  }

  // All fields are read before any is judged. Type 0 is the one window and the one transform that
  // are accepted.
  int read_mode(zvorbisd_mode& mode) {
    mode.is_long = field(1);
    const int window_type = field(16);
    const int transform_type = field(16);
    mode.mapping = field(8);
    return require(window_type == 0 && transform_type == 0 && mode.mapping < setup_.mappings.size());
  }

  zvorbis_bsr& bits_;
  const Identification& stream_;
  Setup& setup_;
  // Shared by all books of one setup, so it belongs to the reader and not to a single list.
  int entry_budget_ = max_entries;
};

// The identification stays, so that the setup header can be sent again.
void zvorbisd_vld_setup_clear(Headers& headers) { headers.setup.reset(); }

// The new Setup replaces an earlier one before reading starts. A failure clears it again, so
// outside this function a setup that is not null is a complete one.
int read_setup(zvorbis_bsr& bits, Headers& headers) {
  headers.setup = make_aligned<Setup>();
  if (!headers.setup) return ZVORBISD_NO_MEMORY;
  const int result = SetupReader(bits, headers.stream, *headers.setup).read();
  if (result != ZVORBISD_OK) zvorbisd_vld_setup_clear(headers);
  return result;
}

int read_header(zvorbis_bsr& bits, Headers& headers) {
  const int type = read_field(bits, 8);
  if (!read_signature(bits)) return ZVORBISD_BAD_HEADER;
  if (type == identification_packet) return read_identification(bits, headers.stream);
  // No channels yet means no identification, without which neither of the other packets is
  // accepted.
  if (headers.stream.channels == 0) return ZVORBISD_BAD_HEADER;
  if (type == comment_packet) return skip_comments(bits);
  return type == setup_packet ? read_setup(bits, headers) : ZVORBISD_BAD_HEADER;
}

}  // namespace

// Reads at least one header, since the reader is tested after the first round. When a later header
// fails, an identification taken before it stays.
int zvorbisd_vld_hdr_pkt(zvorbis_bsr& bits, Headers& headers) {
  int result = ZVORBISD_OK;
  do {
    result = read_header(bits, headers);
  } while (result == ZVORBISD_OK && !bits.exhausted());
  return result;
}

}  // namespace vemo::vorbis
