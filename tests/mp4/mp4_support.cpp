/*
 * Wraps the reader's handles for tests and makes the movies they open. Small builders put bytes
 * into boxes from the inside out, and `build_movie` joins them into a file; other files come from
 * ffmpeg, with ffprobe as the second opinion on their packets. A `Movie` opens such a file from
 * memory and hands out a `Stream` for a track. Queries, reads and seeks on one `Stream` share its
 * position, so their order matters.
 */
#include "mp4/mp4_support.h"

#include <cstdio>
#include <sstream>

namespace vemo::test {

// Without a buffer the call tells length and times but does not move on, which is what lets `read`
// ask first and then fetch the same sample.
Sample Stream::query() {
  Sample sample;
  sample.result = zmp4fds_get_frm(get(), nullptr, 0, &sample.length, &sample.start, &sample.end);
  return sample;
}

Sample Stream::read(uint32_t room) {
  Sample sample;
  // At least one byte, because the data pointer of an empty vector may be null, and a null buffer
  // means a query. The reader is still told the true room, even 0.
  sample.bytes.resize(std::max(room, 1U));
  sample.result =
      zmp4fds_get_frm(get(), sample.bytes.data(), room, &sample.length, &sample.start, &sample.end);
  // After a failure the bytes are empty, so leftovers in the buffer cannot pass for a sample.
  sample.bytes.resize(sample.result == ZMP4FD_OK ? sample.length : 0);
  return sample;
}

Sample Stream::read() {
  const Sample asked = query();
  // The cap of 1 MiB keeps a huge length in a damaged file from becoming a huge allocation. A
  // failed query is returned as it is, without bytes.
  return asked.result == ZMP4FD_OK ? read(std::min(asked.length, 1U << 20)) : asked;
}

// Starts at the current position and stops at any result other than OK. A caller who must tell the
// end from an error has to read once more.
std::vector<Sample> Stream::read_all() {
  std::vector<Sample> samples;
  for (Sample sample = read(); sample.result == ZMP4FD_OK; sample = read())
    samples.push_back(std::move(sample));
  return samples;
}

int64_t Stream::seek(std::optional<int64_t> target, int mode) {
  // A success that leaves the time unwritten shows up as -1000.
  int64_t actual = -1000;
  const int result = zmp4fds_seek(get(), target ? &*target : nullptr, &actual, mode);
  return result == ZMP4FD_OK ? actual : result == ZMP4FD_END ? no_key : result;
}

// Members are initialized in the order of their declaration: `file`, then `info`, zeroed, then the
// handle, whose creation fills `info`. Declared after the handle, `info` would be wiped again. On
// destruction the handle goes first, while the file still exists.
Movie::Movie(Bytes bytes) : file(bytes), handle_(zmp4fd_create(file.table(), 0, &info, nullptr)) {}

zmp4fds_aud_info Movie::audio(int track) const {
  zmp4fds_aud_info audio{};
  EXPECT_EQ(zmp4fd_get_info_aud(get(), track, &audio), ZMP4FD_OK);
  return audio;
}

zmp4fds_vid_info Movie::video(int track) const {
  zmp4fds_vid_info video{};
  EXPECT_EQ(zmp4fd_get_info_vid(get(), track, &video), ZMP4FD_OK);
  return video;
}

ByteVector Movie::format(int track) const {
  uint32_t length = 0;
  EXPECT_EQ(zmp4fd_get_format(get(), track, nullptr, &length), ZMP4FD_OK);
  ByteVector configuration(length);
  zmp4fd_get_format(get(), track, configuration.data(), &length);
  return configuration;
}

std::vector<Packet> probe_packets(const std::string& path, int stream) {
  // The options make ffprobe report packets as they are stored: no edit list, no parser, no
  // filled-in timestamps.
  const std::string probe =
      "ffprobe -v quiet -ignore_editlist 1 -fflags +noparse+nofillin -of csv=p=0 -select_streams " +
      std::to_string(stream) + " '" + path + "' -show_entries ";
  int timescale = 0;
  std::sscanf(output_of(probe + "stream=time_base").c_str(), "1/%d", &timescale);
  std::vector<Packet> packets;
  std::istringstream lines(output_of(probe + "packet=dts,size,pos,flags"));
  long long first = 0;
  for (std::string line; std::getline(lines, line);) {
    long long dts = 0;
    Packet packet{};
    char key = 0;
    // A line without four readable fields, such as one with N/A for a time, is left out.
    if (std::sscanf(line.c_str(), "%lld,%zu,%zu,%c", &dts, &packet.size, &packet.position, &key) != 4)
      continue;
    if (packets.empty()) first = dts;
    // 1e7 ticks make a second. At a timescale of 44,100, a packet 1024 units after the first is at
    // about 232,199.5 ticks.
    packet.time = static_cast<double>(dts - first) * 1e7 / timescale;
    packet.is_key = key == 'K';
    packets.push_back(packet);
  }
  return packets;
}

std::string noise_m4a() {
  return made(
      "noise.m4a",
      "ffmpeg -f lavfi -i anoisesrc=d=100:c=pink:r=44100:a=0.3:seed=1 -ac 2 -c:a aac -b:a 64k \"$OUT\"");
}

std::string noise_with_video() {
  // 100 s at 15 frames a second are 1500 frames, and -g 30 puts a key frame at every thirtieth.
  // The ultrafast preset has no B-frames, so -bf 2 brings them back and decoding order differs
  // from display order.
  return made("av.mp4",
              "ffmpeg -f lavfi -i testsrc=s=176x144:r=15:d=100 -i " + noise_m4a() +
                  " -c:a copy -c:v libx264 -preset ultrafast -bf 2 -g 30 -pix_fmt yuv420p \"$OUT\"");
}

std::string remuxed(const std::string& name, const std::string& options) {
  return made(name, "ffmpeg -i " + noise_with_video() + " -c copy " + options + " \"$OUT\"");
}

ByteBuilder text(std::string_view characters) { return ByteBuilder().text(characters); }
ByteBuilder zeros(size_t count) { return ByteBuilder().fill(count); }

ByteBuilder bytes(std::initializer_list<int> values) {
  ByteBuilder out;
  for (const int value : values) out.u8(value);
  return out;
}

// The values are 64 bits wide so that a size_t may stand in the braces without a narrowing error;
// each is written as four bytes.
ByteBuilder words(std::initializer_list<uint64_t> values) {
  ByteBuilder out;
  for (const uint64_t value : values) out.u32be(value);
  return out;
}

// The size counts its own four bytes and the type: a payload of 25 bytes makes a box of 33.
ByteBuilder box(std::string_view type, const ByteVector& payload) {
  return words({8 + payload.size()}).text(type).append(payload);
}

ByteBuilder full_box(std::string_view type, const ByteVector& payload, uint32_t version_and_flags) {
  return box(type, words({version_and_flags}) + payload);
}

ByteBuilder audio_entry(std::string_view type, const ByteVector& children) {
  // The rate is a 16.16 fixed-point number. 22050 << 16 still fits an int, which a rate of 32,768
  // or more would not.
  return box(type, zeros(16).u16be(2).u16be(16).u32be(0).u32be(22050 << 16) + children);
}

ByteBuilder visual_entry(std::string_view type, const ByteVector& children) {
  return box(type, zeros(24).u16be(64).u16be(48).fill(46).u16be(24).fill(2) + children);
}

ByteBuilder esds(const ByteVector& specific_info) {
  const int size = static_cast<int>(specific_info.size());
  const ByteBuilder unknown_descriptor = bytes({0x7F, 2, 5, 99});
  // Each length covers what is nested in it. Descriptor 4 holds 5 + 8 bytes, a 2-byte header and
  // the info: 15 + size. Descriptor 3 holds 3 bytes, that one with its header, and the 4 bytes of
  // the unknown one: 24 + size. For two bytes of info these are 17 and 26. Single-byte lengths end
  // at 127, so the info may have up to 103 bytes.
  return full_box("esds", bytes({3, 24 + size, 0, 1, 0, 4, 15 + size, 0x40, 0x15, 0, 1, 0}) +
                              words({9000, 8000}) + bytes({5, size}) + specific_info + unknown_descriptor);
}

ByteBuilder avcc(int nal_length_size) {
  // The low two bits of the fifth byte hold the length size minus one, under six set bits: 4 gives
  // 0xFF, 2 gives 0xFD. Sizes from 1 to 4 fit.
  return box("avcC", bytes({1, 66, 0, 10, 0xFB + nal_length_size, 0xE1, 0, 2, 0x67, 66, 1, 0, 1, 0x68}));
}

ByteBuilder build_movie(const MovieParts& parts) {
  ByteBuilder media;
  ByteBuilder movie = full_box("mvhd", words({0, 0, 1000, 0}) + zeros(80));
  uint32_t id = 0;
  for (const TrackParts& track : parts.tracks) {
    const size_t count = track.samples.size();
    // As mdat comes before moov, offsets are known before the tables are built. ftyp takes 16
    // bytes with a four-letter brand and the mdat header 8, hence 24; after a first track with 3
    // bytes of samples, the second starts at 27.
    const size_t offset = first_sample_offset + media.size();
    ByteBuilder sizes = words({0, count});
    for (const ByteVector& sample : track.samples) {
      sizes.u32be(sample.size());
      media.append(sample);
    }
    // One stts entry gives all samples the duration 100, and one stsc entry puts them all into
    // chunk 1, so a single offset is enough.
    const ByteBuilder tables = full_box("stsd", words({1}) + track.entry) +
                               full_box("stts", words({1, count, 100})) +
                               full_box("stsc", words({1, 1, count, 1})) + full_box("stsz", sizes) +
                               full_box("stco", words({1, offset})) + track.more_tables;
    const ByteBuilder description = full_box("mdhd", words({0, 0, 1000, 100 * count, 0})) +
                                    full_box("hdlr", zeros(4).text(track.handler).fill(12).text("Name")) +
                                    box("minf", box("stbl", tables));
    movie.append(box("trak", full_box("tkhd", words({0, 0, ++id}) + zeros(68)) + box("mdia", description)));
  }
  return box("ftyp", text(parts.brand).u32be(0)) + box("mdat", media) + box("moov", movie + parts.in_moov) +
         parts.after_moov;
}

}  // namespace vemo::test
