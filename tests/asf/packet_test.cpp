/*
 * Feeds the reader hand-made packets and checks the objects, times and piece lists that come out.
 * Packets puts the packets into a file in memory and opens its first stream; the tests then pull
 * objects with next() or rest() and compare them with at(). They cover field widths, split and
 * compressed objects, missing pieces, payload extensions, lengths that overrun, files cut short
 * and recovery by a seek. Expected times leave out the preroll that the packets store.
 */
#include <string_view>

#include "asf/builder.h"
#include "asf/reading.h"
#include "support/memory_file.h"

namespace vemo::test {
namespace {

// MemoryFile has to be the first base, as StreamReader opens the file through its table() during
// construction.
struct Packets : MemoryFile, StreamReader {
  using StreamReader::seek;

  explicit Packets(const std::vector<ByteBuilder>& packets, const ByteBuilder& objects = audio_stream())
      : MemoryFile(AsfFile{objects, packets}.bytes()), StreamReader(table()) {}

  uint32_t next_length() {
    uint32_t length = 0;
    // Without a buffer the call reports the size of the next object and doesn't consume it, so it
    // can be repeated before next().
    EXPECT_EQ(zwmfds_get_frm(handle, nullptr, 0, &length, nullptr, nullptr, nullptr), ZWMF_OK);
    return length;
  }
};

Object at(int64_t time_ms, std::string_view text) { return {time_ms * ms, {text.begin(), text.end()}}; }

TEST(Packets, FieldsHaveEveryWidth) {
  for (const int type : {1, 2, 3}) {
    // Types 1, 2 and 3 stand for fields of 1, 2 and 4 bytes.
    const int width = 1 << (type - 1);
    const auto start = [&](bool several, size_t length) {
      // The multiplication copies the 2-bit type into three neighbouring fields at once; type 3
      // gives 0x7E, plus the low bit for several payloads. In the second byte the stream number
      // keeps its type of one byte.
      ByteBuilder bytes = ByteBuilder().u8(type * 0b0101010 | several).u8(0x40 | type * 0b010101);
      return bytes.le(length, width).le(7, width).le(2, width).u32le(0).u16le(0);
    };
    const ByteBuilder header =
        ByteBuilder().u8(1).le(9, width).le(0, width).le(8, width).u32le(3).u32le(1500);
    // A single payload has no length of its own: it gets what the packet length leaves after
    // headers and padding. For type 1 that is 28 - 11 - 12 - 2 = 3 bytes, "one". "PP" is the
    // stated padding, and "junk" lies beyond the packet length.
    const size_t single_length = start(false, 0).size() + header.size() + 3 + 2;
    Packets stream(
        {padded(start(false, single_length).append(header).text("onePPjunk")),
         padded(start(true, packet_size).u8(type << 6 | 1).append(header).le(3, width).text("two"))});
    EXPECT_EQ(stream.rest(), (Objects{at(500, "one"), at(500, "two")})) << "type " << type;
  }
}

TEST(Packets, APayloadWithoutReplicatedDataIsOneObject) {
  // The property byte 0x40 leaves out object number, offset and replicated data, so the time can
  // only come from the send time: 1250 - 1000 = 250. The other 13 bytes of the packet are headers
  // and "abc", which makes the padding 51.
  const ByteBuilder bare =
      ByteBuilder().u8(0x08).u8(0x40).u8(packet_size - 13).u32le(1250).u16le(0).u8(1).text("abc");
  // Nothing tells the two payloads apart, yet they must not be merged or taken for a repeat.
  EXPECT_EQ(Packets({padded(bare), padded(bare)}).rest(), Objects(2, at(250, "abc")));
}

TEST(Packets, AnObjectIsAssembledFromItsPieces) {
  // The stored time is 1000 - 300 = 700, before the end of the preroll, and is reported as 0. The
  // payload of stream 2 lies between the pieces and must not break the object.
  Packets stream({packet({.time_ms = -300, .data = "a", .object_size = 6}),
                  packet({Piece{.stream = 2, .data = "other"}.bytes(),
                          Piece{.time_ms = -300, .data = "bc", .offset = 1, .object_size = 6}.bytes()}),
                  packet({.time_ms = -300, .data = "def", .offset = 3, .object_size = 6})});
  EXPECT_EQ(stream.next_length(), 6U);
  EXPECT_EQ(stream.next_length(), 6U);
  EXPECT_EQ(stream.next(), at(0, "abcdef"));
  // The end is one 100-byte block of wave_format() after the start, though the object has only 6
  // bytes.
  EXPECT_EQ(stream.end, 100 * ms);
  EXPECT_EQ(std::vector(stream.sample_info.piece_size,
                        stream.sample_info.piece_size + stream.sample_info.piece_count),
            (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Packets, ObjectsThatLackAPieceAreDropped) {
  // "tail" has no beginning. "ab" is followed by offset 4, so bytes 2 and 3 are missing and both
  // pieces go. The next object must start with a fresh piece list.
  Packets stream(
      {packet({.data = "tail", .offset = 2, .object_size = 6}), packet({.data = "ab", .object_size = 6}),
       packet({.data = "ef", .offset = 4, .object_size = 6}), packet({.time_ms = 7, .data = "whole"})});
  EXPECT_EQ(stream.next(), at(7, "whole"));
  EXPECT_EQ(stream.sample_info.piece_count, 1U);
}

TEST(Packets, ThePieceListStopsWhenItIsFull) {
  std::vector<ByteBuilder> packets;
  for (uint32_t i = 0; i < 300; ++i)
    packets.push_back(packet({.data = "x", .offset = i, .object_size = 300}));
  Packets stream(packets);
  EXPECT_EQ(stream.next(), at(0, std::string(300, 'x')));
  // Only the list is limited; the object above still has all 300 bytes.
  EXPECT_EQ(stream.sample_info.piece_count, 256U);
}

TEST(Packets, ACompressedPayloadHoldsSeveralObjects) {
  // Each object has a length byte before it, and the step of 23 ms puts them at 40, 63 and 86. The
  // empty payload in the middle yields no object.
  Packets stream(
      {packet({compressed(40, 23, "\1x\2yy\3zzz"), compressed(0, 0, ""), compressed(200, 5, "\1w")})});
  EXPECT_EQ(stream.next(), at(40, "x"));
  EXPECT_EQ(stream.next_length(), 2U);
  EXPECT_EQ(stream.next(), at(63, "yy"));
  // The seek comes between two objects of one payload, so the position inside it has to be
  // forgotten as well.
  EXPECT_EQ(stream.seek(0), 0);
  EXPECT_EQ(stream.rest(), (Objects{at(40, "x"), at(63, "yy"), at(86, "zzz"), at(200, "w")}));
}

TEST(Packets, TheSampleIdIsFoundAmongThePayloadExtensions) {
  // Each system states the size of its data and the length of its own info, here one byte that
  // must be skipped to reach the next system.
  const auto system = [](const uint8_t* id, int size) { return guid(id).u16le(size).u32le(1).u8(0); };
  const Extended extended{.systems = 3,
                          .tail = system(ZWMF_GUID_DATA, 1)
                                      .append(system(ZWMF_Payload_Extension_Encryption_SampleID, 8))
                                      .append(system(ZWMF_GUID_DATA, 2))};
  // The sizes 1, 8 and 2 split the 11 bytes into "<", "SAMPLEID" and ">>". The second packet has
  // no extension, and the id of the first must not linger.
  Packets stream({packet(Piece{.data = "a", .extension = "<SAMPLEID>>"}), packet({.data = "b"})},
                 audio_stream()
                     .append(header_extension(extended.bytes()))
                     .append(object(ZWMF_GUID_PROTECTION_SYSTEM_IDENTIFIER, ByteBuilder().fill(24))));
  EXPECT_EQ(stream.next(), at(0, "a"));
  EXPECT_EQ(text_of({stream.sample_info.sample_id, stream.sample_info.sample_id_length}), "SAMPLEID");
  EXPECT_EQ(stream.next(), at(0, "b"));
  EXPECT_EQ(stream.sample_info.sample_id_length, 0U);
}

TEST(Packets, LengthsThatLeaveThePacketAreRefused) {
  // Offset 18 is the replicated length, where 7 is too short for size and time, and 19 + 46 = 65
  // leaves the packet. Offset 27 is the payload length, and 28 + 37 is 65 as well.
  const auto changed = [](size_t offset, uint8_t value) {
    ByteBuilder bytes = packet({.data = "abc"});
    bytes[offset] = value;
    return bytes;
  };
  const auto single = [](uint8_t length, uint8_t padding) {
    // The packet header takes 10 bytes and the payload header 15 more. So a length of 9 or 14 ends
    // too early, a padding of 55 reaches 65, and 64 - 40 = 24 is one byte short of the headers.
    return padded(ByteBuilder().u8(0x28).u8(0x5D).u8(length).u8(padding).fill(6).append(Piece().bytes()));
  };
  const ByteBuilder cases[] = {
      changed(0, 0x90),  // error correction
      changed(0, 0x83),
      changed(18, 7),  // replicated data
      changed(18, 46),
      changed(27, 37),  // payload length
      single(packet_size + 1, 0),
      single(9, 0),
      single(14, 0),  // ends in the payload header
      single(packet_size, 55),
      single(packet_size, 40),  // leaves less than no data
      packet({compressed(0, 0, "\3ab")}),
  };
  for (const ByteBuilder& bad : cases) {
    // The good packet shows that reading gets as far as the damage before it fails.
    Packets stream({packet({.data = "good"}), bad});
    EXPECT_EQ(stream.rest(), Objects{at(0, "good")});
    EXPECT_EQ(stream.result, ZWMF_MALFORMED) << "case " << &bad - cases;
  }
}

// A download that stopped: the file ends inside its last packet, before the end that its Data Object states.
TEST(Packets, AFileCutInsideAPacketGivesWhatItHoldsAndEnds) {
  // One payload, without a length of its own, then 35 bytes of padding.
  const ByteBuilder single = padded(ByteBuilder()
                                        .u8(0x08)
                                        .u8(0x5D)
                                        .u8(35)
                                        .u32le(0)
                                        .u16le(0)
                                        .append(Bytes(Piece{.data = "whole"}.bytes()).first(15))
                                        .text("whole"));
  const struct {
    ByteBuilder last;
    size_t kept;  // bytes of it
    Objects objects;
  } cases[] = {
      {packet(Piece{.data = "object"}), 31, {at(0, "good"), at(0, "obj")}},
      {packet(Piece{.data = "object"}), 28, {at(0, "good")}},  // before the data
      {packet(Piece{.data = "object"}), 20, {at(0, "good")}},  // in the payload header
      {packet(Piece{.data = "object"}), 6, {at(0, "good")}},   // in the packet header
      {packet({compressed(0, 10, "\3one\3two")}), 27, {at(0, "good"), at(0, "one"), at(10, "t")}},
      {single, 29, {at(0, "good"), at(0, "whole")}},
      {single, 27, {at(0, "good"), at(0, "who")}},
  };
  for (const auto& [last, kept, objects] : cases) {
    SCOPED_TRACE(kept);
    AsfFile file{audio_stream(), {packet({.data = "good"}), last}};
    // Two packets exist but three are stated, so the Data Object claims to go on past the end of
    // the file.
    file.packet_count = 3;
    const ByteBuilder bytes = file.bytes();
    // Nothing follows the packets, so this keeps exactly the first bytes of the last one. Data
    // starts at 28 in a packet with one Piece: 31 bytes leave "obj", and 28 leave no object at
    // all.
    const MemoryFile cut(Bytes(bytes).first(bytes.size() - packet_size + kept));
    StreamReader stream(cut.table());
    EXPECT_EQ(stream.rest(), objects);
    EXPECT_EQ(stream.result, ZWMF_END);
  }
}

TEST(Packets, ASeekRecoversFromABufferThatIsTooSmall) {
  Packets stream({packet({.data = "ef", .offset = 4, .object_size = 6}), packet({.data = "ok"}),
                  packet({.data = "ABCD", .object_size = 8}),
                  packet({.data = "EFGH", .offset = 4, .object_size = 8})});
  // One byte less than the 8 of the last object. After the failure its pieces must be gathered
  // anew, which the seek to the start makes possible.
  stream.buffer.resize(7);
  EXPECT_EQ(stream.rest(), Objects{at(0, "ok")});
  EXPECT_EQ(stream.result, ZWMF_TOO_SMALL);
  stream.seek(0);
  stream.buffer.resize(8);
  EXPECT_EQ(stream.rest(), (Objects{at(0, "ok"), at(0, "ABCDEFGH")}));
}

}  // namespace
}  // namespace vemo::test
