/*
 * Reads the description of a residue from the setup header and decodes residue vectors from audio
 * packets. read_residue fills the record; zvorbisd_res_parse later chooses between
 * decode_separately and decode_pair, which both describe their target lines as a Layout and pass
 * it to decode_passes. There a ResidueDecoder runs the passes in order, and the first one also
 * stores the classes that the later ones look up in the scratch memory. One bit reader serves all
 * of it, so the nesting of the loops is the order of the data in the packet.
 */
#include "ogg/decoder/residue.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

// Where the partitions of each coded channel lie.
struct Layout {
  // Packed without gaps: the first channel_count entries are set, the others stay null.
  std::array<int32_t*, max_channels> starts{};
  int channel_count = 0;
  int partition_count = 0;
  int partition_size = 0;
};

// Adds the vectors of one residue to the lines of a layout. The passes must run upwards from 0 on
// the same scratch memory, because pass 0 writes the classes by which each pass picks its books.
class ResidueDecoder {
 public:
  ResidueDecoder(const zvorbisd_residue& residue, const Layout& layout, zvorbis_bsr& bits,
                 ResidueScratch& scratch)
      : residue_(residue), layout_(layout), bits_(bits), scratch_(scratch) {}

  // Section 8.6.2. One codeword of the class book classifies a group of partitions.
  bool decode_pass(int pass) {
    const int group_size = residue_.class_book->dimensions;
    // Classes lie by partition and then by channel, just as the loops below run, so one advancing
    // pointer finds them all.
    const uint8_t* next_class = scratch_.classes.data();
    for (int partition = 0, group_end = 0; partition < layout_.partition_count; ++partition) {
      // Classes are read right before the group they describe, in between the vectors of pass 0.
      // With groups of 4 and 10 partitions this happens at partitions 0, 4 and 8.
      if (pass == 0 && partition == group_end) {
        group_end += group_size;
        if (!read_classes(partition, group_end)) return false;
      }
      for (int channel = 0; channel < layout_.channel_count; ++channel) {
        // The pointer has to move on even where the book is null; such a partition takes no bits
        // in this pass.
        const zvorbisd_book* book = residue_.books[pass][*next_class++];
        if (book && !add_partition(*book, layout_.starts[channel] + partition * layout_.partition_size)) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  // The decoded entry number holds one digit per partition in base class_count, the first
  // partition having the highest digit, so the digits are split off from the back. With 3 classes
  // and 2 partitions, entry 5 gives 5 % 3 = 2 to the second partition and 5 / 3 = 1 to the first.
  bool read_classes(int first, int end) {
    for (int channel = 0; channel < layout_.channel_count; ++channel) {
      int32_t digits = zvorbisd_book_decode_scalar(*residue_.class_book, bits_);
      if (digits < 0) return false;
      for (int partition = end - 1; partition >= first; --partition, digits /= residue_.class_count) {
        // The last group may reach past the last partition. Its surplus digits are not stored but
        // must still be divided off, or the partitions before them would get the wrong digits.
        if (partition >= layout_.partition_count) continue;
        scratch_.classes[partition * layout_.channel_count + channel] = digits % residue_.class_count;
      }
    }
    return true;
  }

  // Adds one partition of one channel. Interleaved channels take the path of consecutive vectors,
  // since their interleaving is undone later by decode_pair.
  bool add_partition(const zvorbisd_book& book, int32_t* lines) {
    const int size = layout_.partition_size;
    if (residue_.type == zvorbisd_residue::spread_vectors) {
      const int stride = size / book.dimensions;
      for (int i = 0; i < stride; ++i) {
        if (!add_vector(book, lines + i, book.dimensions, stride)) return false;
      }
      return true;
    }
    // The fast loop stops when its pointer equals the end exactly, so the partition must consist
    // of whole vectors. Other sizes use the loop below.
    if (book.has_vectors() && size % zvorbisd_book::max_ready_dimensions == 0) {
      switch (book.dimensions) {
        case 1: return add_ready_vectors<1>(book, lines);
        case 2: return add_ready_vectors<2>(book, lines);
        case 4: return add_ready_vectors<4>(book, lines);
        case 8: return add_ready_vectors<8>(book, lines);
        default: break;
      }
    }
    for (int i = 0; i < size; i += book.dimensions) {
      // A last vector that runs over the partition adds just the values that fit: with 10 lines
      // and 4 dimensions the counts are 4, 4 and 2.
      if (!add_vector(book, lines + i, std::min(book.dimensions, size - i), 1)) return false;
    }
    return true;
  }

  // The general path, one codeword at a time. The values go to the scratch memory first, so a
  // codeword that fails leaves the lines as they were.
  [[gnu::noinline]] bool add_vector(const zvorbisd_book& book, int32_t* lines, int count, int stride) {
    const std::span<int32_t> values = std::span(scratch_.vector).first(count);
    if (zvorbisd_book_decode_vec(residue_fraction_bits, book, bits_, values) < 0) return false;
    for (int i = 0; i < count; ++i) lines[i * stride] = wrap_add(lines[i * stride], values[i]);
    return true;
  }

  // The loop in which most of a stream's bits are read. A refill lasts for two shortcuts, so a look-up need
  // not wait for one.
  template <int Dimensions>
  bool add_ready_vectors(const zvorbisd_book& book, int32_t* lines) {
    // The loop takes its index before it refills. After the previous refill and a skip of up to
    // one shortcut, the cache must therefore still have room for a whole index.
    static_assert(2 * Shortcut::max_bits <= max_peek);
    const Shortcut* const shortcuts = book.shortcuts.data();
    const int32_t* const vectors = book.residue_vectors.data();
    // Works as a mask because the number of shortcuts is a power of two.
    const size_t mask = book.shortcuts.size() - 1;
    zvorbis_bsr bits = bits_;  // a copy can stay in registers
    zvorbis_bsr_refill(bits);
    for (const int32_t* const end = lines + layout_.partition_size; lines != end; lines += Dimensions) {
      const Shortcut shortcut = shortcuts[bits.cache & mask];
      zvorbis_bsr_refill(bits);
      // Compares with the bits that are really cached, since near the end of a packet the index
      // may have been formed from fewer bits than it needs.
      if (shortcut.arrives_within(bits.cached)) [[likely]] {
        zvorbis_bsr_skip(bits, shortcut.length());
        add<Dimensions>(lines, vectors + shortcut.target());
      } else {
        // add_vector reads through the member, so the copy is written back before the call and
        // fetched again after it. Otherwise bits would be read twice or lost. On failure the
        // member is already up to date.
        bits_ = bits;
        if (!add_vector(book, lines, Dimensions, 1)) return false;
        bits = bits_;
        zvorbis_bsr_refill(bits);
      }
    }
    bits_ = bits;
    return true;
  }

  template <int Count>
  static void add(int32_t* __restrict lines, const int32_t* __restrict values) {
    for (int i = 0; i < Count; ++i) lines[i] = wrap_add(lines[i], values[i]);
  }

  const zvorbisd_residue& residue_;
  const Layout layout_;
  zvorbis_bsr& bits_;
  ResidueScratch& scratch_;
};

// Each pass refines the sums that the earlier ones left in the same lines. The first failure ends
// the decoding and keeps those sums.
VEMO_CLONED bool decode_passes(const zvorbisd_residue& residue, const Layout& layout, zvorbis_bsr& bits,
                               ResidueScratch& scratch) {
  ResidueDecoder decoder(residue, layout, bits, scratch);
  for (int pass = 0; pass < residue.passes; ++pass) {
    if (!decoder.decode_pass(pass)) return false;
  }
  return true;
}

int count_partitions(const zvorbisd_residue& residue, int line_count) {
  return (std::min(residue.end, line_count) - residue.begin) / residue.partition_size;
}

// Channels that are not coded are left out of the layout, so they take no bits and their lines
// stay untouched.
bool decode_separately(const zvorbisd_residue& residue, std::span<const ResidueChannel> channels,
                       int line_count, zvorbis_bsr& bits, ResidueScratch& scratch) {
  Layout layout{.partition_count = count_partitions(residue, line_count),
                .partition_size = residue.partition_size};
  if (layout.partition_count <= 0) return true;
  for (const ResidueChannel& channel : channels) {
    if (channel.is_coded) layout.starts[layout.channel_count++] = channel.lines + residue.begin;
  }
  return decode_passes(residue, layout, bits, scratch);
}

VEMO_CLONED void deinterleave(const int32_t* __restrict pairs, int32_t* __restrict first,
                              int32_t* __restrict second, int count) {
  for (ptrdiff_t i = 0; i < count; ++i) {
    first[i] = pairs[2 * i];
    second[i] = pairs[2 * i + 1];
  }
}

// As one channel of twice the length, whose partitions hold whole pairs.
bool decode_pair(const zvorbisd_residue& residue, std::span<const ResidueChannel> channels, int line_count,
                 zvorbis_bsr& bits, ResidueScratch& scratch) {
  // The limits of the residue count interleaved lines, of which there are twice as many as in one
  // channel.
  const int partitions = count_partitions(residue, 2 * line_count);
  // If either channel is coded, both are decoded, as their values share the same vectors.
  if (partitions <= 0 || !(channels[0].is_coded || channels[1].is_coded)) return true;
  const int first_line = residue.begin / 2;
  const int pairs_per_partition = residue.partition_size / 2;
  const int pairs = partitions * pairs_per_partition;

  int32_t* const interleaved = scratch.interleaved.data();
  // The passes add to what is there, so the part of the buffer in use must start from zero.
  std::fill_n(interleaved, 2 * pairs, 0);
  const bool complete =
      decode_passes(residue, {{interleaved}, 1, partitions, 2 * pairs_per_partition}, bits, scratch);
  // Also done after a failure, so that the values decoded up to then reach the channels.
  deinterleave(interleaved, channels[0].lines + first_line, channels[1].lines + first_line, pairs);
  return complete;
}

// Null for a number that the stream has no book for.
const zvorbisd_book* read_book(zvorbis_bsr& bits, Codebooks books) {
  const size_t number = zvorbis_bsr_read_le32(bits, 8);
  return number < books.size() ? &books[number] : nullptr;
}

}  // namespace

// Needs a freshly constructed record: `passes` is only ever raised here, and books that are not
// set must already be null.
int read_residue(zvorbis_bsr& bits, Codebooks books, zvorbisd_residue& residue) {
  residue.type = read_field(bits, 16);
  residue.begin = read_field(bits, 24);
  residue.end = read_field(bits, 24);
  // Stored as one less than the value, which keeps the partition size and the class count at 1 or
  // more. Both serve as divisors later.
  residue.partition_size = read_field(bits, 24) + 1;
  residue.class_count = read_field(bits, 6) + 1;
  residue.class_book = read_book(bits, books);
  if (residue.type > zvorbisd_residue::interleaved_channels || !residue.class_book) {
    return ZVORBISD_BAD_HEADER;
  }

  std::array<uint8_t, zvorbisd_residue::max_classes> cascades;  // a bit for each pass
  for (uint8_t& cascade : std::span(cascades).first(residue.class_count)) {
    cascade = read_field(bits, 3);
    // The low three bits come first, the high five only after a set flag. Low bits 5 and high bits
    // 2 give 5 | 2 << 3 = 21, binary 10101: the class has books in passes 0, 2 and 4, and the
    // residue needs at least 5 passes.
    if (zvorbis_bsr_read1_le32(bits)) cascade |= read_field(bits, 5) << 3;
    residue.passes = std::max(residue.passes, bit_length(cascade));
  }
  // The book numbers follow after the cascades of all classes, hence a second loop.
  for (int kind = 0; kind < residue.class_count; ++kind) {
    for (int pass = 0; pass < residue.passes; ++pass) {
      if (!(cascades[kind] >> pass & 1)) continue;
      const zvorbisd_book* book = read_book(bits, books);
      if (!book) return ZVORBISD_BAD_HEADER;
      // A book without used entries has no codeword to read, so its place stays null and the pass
      // skips it.
      if (book->used_entries > 0) residue.books[pass][kind] = book;
    }
  }
  return ZVORBISD_OK;
}

int zvorbisd_res_parse(const zvorbisd_residue& residue, std::span<const ResidueChannel> channels,
                       int line_count, zvorbis_bsr& bits, ResidueScratch& scratch) {
  // For a single channel interleaving changes nothing, so it is decoded like consecutive vectors.
  const bool is_pair = residue.type == zvorbisd_residue::interleaved_channels && channels.size() == 2;
  const auto decode = is_pair ? decode_pair : decode_separately;
  return decode(residue, channels, line_count, bits, scratch) ? 0 : invalid_codeword;
}

}  // namespace vemo::vorbis
