// Opening MP4 files in tests, asking ffprobe about them, and building those that no muxer at hand makes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/handle.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "vemo/mp4.h"

namespace vemo::test {

struct Sample {
  int result = 0;
  uint32_t length = 0;
  int64_t start = 0;
  int64_t end = 0;
  ByteVector bytes;
};

class Stream {
 public:
  explicit Stream(zmp4fds_ctx* handle) : handle_(handle) {}

  zmp4fds_ctx* get() const { return handle_.get(); }
  Sample query();
  Sample read(uint32_t room);
  // Into a buffer of the length that a query gives.
  Sample read();
  std::vector<Sample> read_all();
  // The time reached, or a result that is not 0 as a number below 0: -2 for ZMP4FD_UNSUPPORTED, no_key for
  // the end.
  int64_t seek(std::optional<int64_t> target, int mode = ZMP4FDS_SEEK_TIME);

  static constexpr int64_t no_key = -100;

 private:
  Scoped<zmp4fds_ctx, zmp4fds_close> handle_;
};

class Movie {
 public:
  explicit Movie(Bytes bytes);
  explicit Movie(const std::string& path) : Movie(read_file(path)) {}

  zmp4fd_ctx* get() const { return handle_.get(); }
  Stream open(int track = 0) const { return Stream(zmp4fds_open(get(), track, nullptr)); }
  zmp4fds_aud_info audio(int track = 0) const;
  zmp4fds_vid_info video(int track = 0) const;
  ByteVector format(int track = 0) const;

  MemoryFile file;
  zmp4fd_file_info info{};

 private:
  Scoped<zmp4fd_ctx, zmp4fd_delete> handle_;
};

struct Packet {
  double time;  // in ticks, from the first packet
  size_t size;
  size_t position;
  bool is_key;
};

std::vector<Packet> probe_packets(const std::string& path, int stream);

// 100 s of pink noise as AAC, alone and behind an H.264 track with a key frame every two seconds.
std::string noise_m4a();
std::string noise_with_video();
// The second one, copied with these output options.
std::string remuxed(const std::string& name, const std::string& options);

inline ByteBuilder operator+(ByteBuilder a, const ByteVector& b) { return a.append(b); }
ByteBuilder text(std::string_view characters);
ByteBuilder zeros(size_t count);
ByteBuilder bytes(std::initializer_list<int> values);
ByteBuilder words(std::initializer_list<uint64_t> values);
ByteBuilder box(std::string_view type, const ByteVector& payload = {});
ByteBuilder full_box(std::string_view type, const ByteVector& payload, uint32_t version_and_flags = 0);

ByteBuilder audio_entry(std::string_view type, const ByteVector& children = {});  // 22,050 Hz, 2 channels
ByteBuilder visual_entry(std::string_view type, const ByteVector& children = {});
ByteBuilder esds(const ByteVector& specific_info);  // of AAC
ByteBuilder avcc(int nal_length_size);

// A track with a timescale of 1000 and its samples, 100 ms each, in one chunk.
struct TrackParts {
  std::string handler = "soun";
  ByteBuilder entry = audio_entry("mp4a", esds({0x12, 0x10}));
  std::vector<ByteVector> samples = {{1, 2, 3}};
  ByteBuilder more_tables;  // these replace the tables of the same type
};

struct MovieParts {
  std::string brand = "isom";
  std::vector<TrackParts> tracks = {{}};
  ByteBuilder in_moov;
  ByteBuilder after_moov;
};

// ftyp, mdat, moov. The first sample is at first_sample_offset.
ByteBuilder build_movie(const MovieParts& parts);
inline constexpr uint32_t first_sample_offset = 24;

}  // namespace vemo::test
