// What PIFF 1.1 and Common Encryption (ISO/IEC 23001-7) say of a track's samples. Nothing is decrypted here.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "common/memory.h"

namespace vemo::mp4 {

struct EncryptionKey {
  static constexpr uint8_t max_iv_size = 16;

  // Changes nothing when the fields are cut short or the IV is too long.
  [[nodiscard]] bool read(ByteReader& fields);

  std::array<uint8_t, 3> algorithm{};
  uint8_t iv_size = 0;
  std::array<uint8_t, 16> kid{};
};

struct zmp4fds_senc_entry {
  static constexpr size_t subsample_size = 6;

  Bytes iv;
  Bytes subsamples;  // as in the file: 16 bits of clear and 32 bits of encrypted bytes each
};

// A sample-encryption box.
class SampleEncryption {
 public:
  explicit SampleEncryption(const EncryptionKey& track_key = {}) : key_(track_key) {}

  // `fields` lies within `payload`, and starts behind the version and the flags.
  [[nodiscard]] bool read(Buffer<uint8_t> payload, ByteReader fields, uint32_t flags);

  const EncryptionKey& key() const { return key_; }
  // Empty for a sample that the box does not describe.
  zmp4fds_senc_entry entry(uint32_t sample) const;

 private:
  zmp4fds_senc_entry read_entry(ByteReader& fields) const;

  EncryptionKey key_;
  bool has_subsamples_ = false;
  Buffer<uint8_t> payload_;
  Buffer<uint32_t> entry_offsets_;
};

// What goes before an encrypted sample; vemo/mp4.h has the layout. The NAL table comes last.
size_t prefix_size(const EncryptionKey& key);
void write_prefix(const EncryptionKey& key, Bytes iv, uint8_t* destination);

size_t subsample_map_size(const zmp4fds_senc_entry& entry);
// The clear counts grow by what start codes add to the units. `nal_table` is as it is handed out.
void write_subsample_map(const zmp4fds_senc_entry& entry, Bytes nal_table, int nal_length_size,
                         uint8_t* destination);

}  // namespace vemo::mp4
