/*
 * Parses sample-encryption boxes and lays their content out in the form that goes before an
 * encrypted sample. SampleEncryption::read keeps the payload and notes where each sample's entry
 * starts, since entries vary in length; entry() parses a single one again from there. The writers
 * at the end need as much room as the matching size function tells.
 */
#include "mp4/reader/protection.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "mp4/codes.h"
#include "mp4/reader/box_walk.h"

namespace vemo::mp4 {
namespace {

constexpr uint32_t overrides_key = 0x1;
constexpr uint32_t lists_subsamples = 0x2;

}  // namespace

bool EncryptionKey::read(ByteReader& fields) {
  EncryptionKey key;
  read_array(fields, key.algorithm);
  key.iv_size = fields.u8();
  read_array(fields, key.kid);
  if (!fields.ok() || key.iv_size > max_iv_size) return false;
  *this = key;
  return true;
}

bool SampleEncryption::read(Buffer<uint8_t> payload, ByteReader fields, uint32_t flags) {
  payload_ = std::move(payload);
  has_subsamples_ = flags & lists_subsamples;
  if ((flags & overrides_key) && !key_.read(fields)) return false;
  const uint32_t count = fields.u32be();
  // An entry holds at least its IV and, if flagged, a 16-bit subsample count. With neither there
  // is nothing to index. Otherwise this bounds `count` before memory is taken: 95 bytes hold at
  // most 9 entries of 10.
  const size_t shortest_entry = key_.iv_size + (has_subsamples_ ? sizeof(uint16_t) : 0);
  if (shortest_entry == 0) return fields.ok();
  if (count > fields.remaining() / shortest_entry || !entry_offsets_.allocate(count)) return false;
  for (uint32_t& offset : entry_offsets_) {
    // This needs `fields` to end where the payload ends: with 92 of 100 bytes left, the entry
    // starts at 8.
    offset = payload_.size() - fields.remaining();
    read_entry(fields);
  }
  return fields.ok();
}

zmp4fds_senc_entry SampleEncryption::read_entry(ByteReader& fields) const {
  zmp4fds_senc_entry entry;
  entry.iv = fields.bytes(key_.iv_size);
  if (has_subsamples_) entry.subsamples = fields.bytes(fields.u16be() * zmp4fds_senc_entry::subsample_size);
  return entry;
}

zmp4fds_senc_entry SampleEncryption::entry(uint32_t sample) const {
  if (sample >= entry_offsets_.size()) return {};
  ByteReader fields(payload_.span().subspan(entry_offsets_[sample]));
  return read_entry(fields);
}

size_t prefix_size(const EncryptionKey& key) {
  constexpr size_t short_iv_size = 8;
  const size_t iv_room = key.iv_size > short_iv_size ? EncryptionKey::max_iv_size : short_iv_size;
  return key.algorithm.size() + sizeof key.iv_size + iv_room + key.kid.size();
}

void write_prefix(const EncryptionKey& key, Bytes iv, uint8_t* destination) {
  std::fill_n(destination, prefix_size(key), 0);
  destination = std::copy(key.algorithm.begin(), key.algorithm.end(), destination);
  *destination++ = key.iv_size;
  std::copy(iv.begin(), iv.end(), destination);
  // `kid` follows the IV's own size, not the room reserved for it, so spare bytes stay zero at the
  // end.
  std::copy(key.kid.begin(), key.kid.end(), destination + key.iv_size);
}

size_t subsample_map_size(const zmp4fds_senc_entry& entry) {
  return sizeof(uint32_t) + entry.subsamples.size();
}

void write_subsample_map(const zmp4fds_senc_entry& entry, Bytes nal_table, int nal_length_size,
                         uint8_t* destination) {
  store_le<uint32_t>(destination, entry.subsamples.size() / zmp4fds_senc_entry::subsample_size);
  destination += sizeof(uint32_t);
  ByteReader unit_lengths(nal_table.subspan(sizeof(uint32_t)));
  for (ByteReader subsamples(entry.subsamples); !subsamples.empty();) {
    const uint16_t clear = subsamples.u16be();
    int64_t growth = 0;
    // Each subsample takes whole units, at least one, until they cover its clear bytes. With
    // 2-byte length fields, 4-byte start codes, `clear` at 30 and units of 10, 10 and 500 bytes,
    // `covered` goes 12, 24, 526 and `growth` reaches 6, so 36 is stored.
    for (int64_t covered = 0; !unit_lengths.empty() && (covered == 0 || covered < clear);) {
      covered += nal_length_size + int64_t{unit_lengths.u32le()};
      growth += std::ssize(start_code) - nal_length_size;
    }
    store_le(destination, saturate<uint16_t>(clear + growth));
    store_le(destination + sizeof clear, subsamples.u32be());
    destination += zmp4fds_senc_entry::subsample_size;
  }
}

}  // namespace vemo::mp4
