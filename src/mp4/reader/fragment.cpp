/*
 * Walks the boxes of a fragmented MP4 file to collect one track's share of a fragment, and gathers
 * that track's `sidx` references on the way. Handlers are picked from a table by box code and
 * share a small walk object. `tfhd` decides whether a `traf` is the track's and opens a part;
 * later boxes of that `traf` fill it through `walk.part` and are ignored while it is null. An
 * accepted `mdat` after such a part sets the fragment's end, which completes the walk. The segment
 * index belongs to the track, so additions remain even when no fragment is found.
 */
#include "mp4/reader/fragment.h"

#include <algorithm>
#include <bit>

#include "mp4/reader/box_walk.h"

namespace vemo::mp4 {
namespace {

// A `tfhd` with this track ID is accepted whichever track is wanted.
constexpr uint32_t any_track = UINT32_MAX;
constexpr size_t max_parts = 256;

constexpr Uuid piff_sample_encryption = {0xa2, 0x39, 0x4f, 0x52, 0x5a, 0x9b, 0x4f, 0x14,
                                         0xa2, 0x44, 0x6c, 0x42, 0x7c, 0x64, 0x8d, 0xf4};

namespace tfhd {
// Each bit announces an optional field. Nothing in the box marks where a field begins, so
// `parser_tfhd` must read them in this order.
enum Flag : uint8_t {
  base_offset = 0x01,
  description_index = 0x02,
  duration = 0x08,
  size = 0x10,
  flags = 0x20
};
}

namespace trun {
enum Flag : uint16_t {
  data_offset = 0x001,
  first_sample_flags = 0x004,
  duration = 0x100,
  size = 0x200,
  flags = 0x400,
  composition_offset = 0x800,
  // The fields that repeat for each sample. The first two flags announce fields that occur once
  // per run, so they stay out of the entry size.
  sample_fields = duration | size | flags | composition_offset,
};
}

// The state of one search. `fragment.end` doubles as the mark of completion, since 0 cannot be the
// end of an `mdat`.
struct FragmentWalk {
  explicit FragmentWalk(zmp4fd_track& of_track) : track(of_track) {}

  bool is_complete() const { return fragment.end != 0; }
  bool goes_on_at(int64_t) const { return !is_complete(); }

  zmp4fd_track& track;
  Fragment fragment;
  int64_t moof_start = 0;
  int64_t traf_end = 0;
  TrackFragment* part = nullptr;  // the `traf` that the walk is in, if it is the track's
  uint64_t sample_count = 0;
};

// An absent field keeps its old value, which is how the inherited defaults survive in
// `parser_tfhd`.
void read_if(bool is_present, ByteReader& fields, uint32_t& field) {
  if (is_present) field = fields.u32be();
}

bool parser_moof_strm(const Box& box, FragmentWalk& walk) {
  walk.moof_start = box.start;
  return true;
}

bool parser_mfhd(const Box& box, FragmentWalk& walk) {
  ByteReader fields = box.head();
  walk.fragment.sequence_number = fields.u32be();
  return fields.ok();
}

// Clearing the part keeps boxes that come before this `traf`'s own `tfhd` from landing in the
// previous part.
bool parser_traf(const Box& box, FragmentWalk& walk) {
  walk.traf_end = box.end;
  walk.part = nullptr;
  return true;
}

bool parser_tfhd(const Box& box, FragmentWalk& walk) {
  ByteReader fields = box.head();
  const uint32_t track_id = fields.u32be();
  walk.part = nullptr;
  if (track_id != walk.track.id && track_id != any_track) {
    // Another track's `traf` is skipped as a whole. The maximum keeps the walk from going
    // backwards when the `tfhd` claims to end beyond its parent.
    box.continue_at(std::max(walk.traf_end, box.end));
    return true;
  }

  TrackFragment part;
  // Without an explicit base, offsets count from the start of the enclosing `moof`.
  part.base_offset = (box.flags & tfhd::base_offset) ? fields.u64be() : walk.moof_start;
  SampleDefaults& defaults = part.defaults = walk.track.defaults;
  read_if(box.flags & tfhd::description_index, fields, defaults.description_index);
  read_if(box.flags & tfhd::duration, fields, defaults.duration);
  read_if(box.flags & tfhd::size, fields, defaults.size);
  read_if(box.flags & tfhd::flags, fields, defaults.flags);
  // A stated duration or size of 0 counts as absent, so the track's default takes its place again.
  if (defaults.duration == 0) defaults.duration = walk.track.defaults.duration;
  if (defaults.size == 0) defaults.size = walk.track.defaults.size;
  part.encryption = SampleEncryption(walk.track.description.default_key);

  Vector<TrackFragment>& parts = walk.fragment.parts;
  // Only the first part sets the start. If another `moof` comes before the `mdat`, its parts join
  // the same fragment and the start stays put.
  if (parts.empty()) walk.fragment.start = walk.moof_start;
  if (!fields.ok() || parts.size() == max_parts || !parts.push_back(std::move(part))) return false;
  // Taken anew after each `push_back`, since growing the vector may move the parts.
  walk.part = &parts.back();
  return true;
}

bool parser_tfdt(const Box& box, FragmentWalk& walk) {
  if (!walk.part) return true;
  ByteReader fields = box.head();
  walk.part->decode_time = (box.version & 1) ? fields.u64be() : fields.u32be();
  return fields.ok();
}

bool parser_trun(const Box& box, FragmentWalk& walk) {
  if (!walk.part) return true;
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  SampleRun run;
  run.count = fields.u32be();
  if (box.flags & trun::data_offset) run.data_offset = static_cast<int32_t>(fields.u32be());
  read_if(box.flags & trun::first_sample_flags, fields, run.first_sample_flags);

  // Each field present takes four bytes. Flags 0x301, for example, leave 0x300 after masking, so
  // two bits are set and an entry has 8 bytes.
  const size_t entry_size = sizeof(uint32_t) * std::popcount(box.flags & trun::sample_fields);
  // Dividing the bytes left avoids an overflow in `count * entry_size` and bounds the allocation
  // by the payload. With no fields per sample there is nothing to compare the count with here, so
  // `parser_mdat_strm` checks the total.
  if (entry_size > 0 && (run.count > fields.remaining() / entry_size || !run.entries.allocate(run.count)))
    return false;
  for (SampleRun::Entry& entry : run.entries) {
    read_if(box.flags & trun::duration, fields, entry.duration);
    read_if(box.flags & trun::size, fields, entry.size);
    read_if(box.flags & trun::flags, fields, entry.flags);
    read_if(box.flags & trun::composition_offset, fields, entry.composition_offset);
  }
  walk.sample_count += run.count;
  return fields.ok() && walk.part->runs.push_back(std::move(run));
}

bool parser_sdtp(const Box& box, FragmentWalk& walk) {
  if (!walk.part) return true;
  walk.part->dependencies = zmp4fd_read_box_payload(box);
  return walk.part->dependencies.size() == box.payload_size();
}

// A run without entries can claim any count; no fragment has more samples than bytes.
bool parser_mdat_strm(const Box& box, FragmentWalk& walk) {
  // Until the track has a part, an `mdat` belongs to fragments that do not concern it, and the
  // walk goes on.
  if (walk.fragment.parts.empty()) return true;
  if (walk.sample_count > static_cast<uint64_t>(box.end - walk.fragment.start)) return false;
  walk.fragment.end = box.end;
  return true;
}

// Starts from a fresh object with the track's default key, so a second encryption box in the same
// `traf` replaces the first instead of adding to it.
bool read_sample_encryption(const Box& box, FragmentWalk& walk, bool flags_are_in_payload) {
  if (!walk.part) return true;
  Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  const uint32_t flags = flags_are_in_payload ? fields.u32be() : box.flags;
  walk.part->encryption = SampleEncryption(walk.track.description.default_key);
  return walk.part->encryption.read(std::move(payload), fields, flags);
}

bool parser_senc(const Box& box, FragmentWalk& walk) { return read_sample_encryption(box, walk, false); }

bool parser_uuid_strm(const Box& box, FragmentWalk& walk) {
  // The table lists `uuid` as a plain leaf, so the word with the flags is still in the payload,
  // unlike with `senc`. Other user types are passed over as success.
  return box.usertype != piff_sample_encryption || read_sample_encryption(box, walk, true);
}

void read_auxiliary_type(const Box& box, ByteReader& fields, AuxiliaryType& auxiliary) {
  constexpr uint32_t has_type = 0x1;
  read_if(box.flags & has_type, fields, auxiliary.type);
  read_if(box.flags & has_type, fields, auxiliary.parameter);
}

bool parser_saiz(const Box& box, FragmentWalk& walk) {
  if (!walk.part) return true;
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  AuxiliarySizes& auxiliary = walk.part->auxiliary_sizes;
  read_auxiliary_type(box, fields, auxiliary);
  auxiliary.default_size = fields.u8();
  auxiliary.sample_count = fields.u32be();
  // A size per sample is stored only when the default is 0; otherwise `sizes` stays empty and the
  // default holds for the samples counted.
  if (auxiliary.default_size == 0 && !auxiliary.sizes.assign(fields.bytes(auxiliary.sample_count)))
    return false;
  return fields.ok();
}

bool parser_saio(const Box& box, FragmentWalk& walk) {
  if (!walk.part) return true;
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  AuxiliaryOffsets& auxiliary = walk.part->auxiliary_offsets;
  read_auxiliary_type(box, fields, auxiliary);
  const uint32_t count = fields.u32be();
  const size_t offset_size = box.version == 0 ? 4 : 8;
  // The count is checked against the bytes left before it is used to allocate: 40 bytes allow 10
  // offsets in version 0, but 5 in other versions.
  if (count > fields.remaining() / offset_size || !auxiliary.offsets.allocate(count)) return false;
  for (uint64_t& offset : auxiliary.offsets) offset = big_endian(fields.bytes(offset_size));
  return fields.ok();
}

// Works for both walks, since it needs nothing but their `track`.
template <typename Walk>
bool parser_sidx_strm(const Box& box, Walk& walk) {
  SegmentIndex& index = walk.track.segments;
  // The first index is matched by track ID. Once there are entries, later boxes must carry the
  // same reference ID, and boxes for other references are skipped without an error.
  const uint32_t wanted = index.entries.empty() ? walk.track.id : index.reference_id;
  return box.head().u32be() != wanted || index.append(box);
}

// clang-format off
constexpr auto zmp4fd_frag_box_tbl = sorted_by_code<FragmentWalk>({
    {"moof", parent, parser_moof_strm}, {"mfhd", full_leaf, parser_mfhd}, {"traf", parent, parser_traf},
    {"tfhd", full_leaf, parser_tfhd},   {"tfdt", full_leaf, parser_tfdt}, {"trun", full_leaf, parser_trun},
    {"sdtp", full_leaf, parser_sdtp},   {"senc", full_leaf, parser_senc}, {"uuid", leaf, parser_uuid_strm},
    {"saiz", full_leaf, parser_saiz},   {"saio", full_leaf, parser_saio}, {"mdat", leaf, parser_mdat_strm},
    {"sidx", full_leaf, parser_sidx_strm<FragmentWalk>},
});
// clang-format on

struct IndexWalk {
  // Stops once the index ends after `time`; an end exactly at `time` does not yet cover it.
  bool goes_on_at(int64_t) const { return track.segments.end_time() <= time; }

  zmp4fd_track& track;
  int64_t time;
};

constexpr auto index_rules = sorted_by_code<IndexWalk>({{"sidx", full_leaf, parser_sidx_strm<IndexWalk>}});

}  // namespace

std::optional<Fragment> find_fragment(BufferedFile& file, int64_t file_size, int64_t position,
                                      zmp4fd_track& track) {
  FragmentWalk walk(track);
  if (file.setpos(position)) zmp4fd_parse(zmp4fd_frag_box_tbl, file, file_size, walk);
  // A walk that ran out of file, failed or never found the track's part leaves the end at 0, so a
  // half-read fragment is not handed out.
  if (!walk.is_complete()) return std::nullopt;
  return std::move(walk.fragment);
}

// Reports no result, because the index may still fall short of `time`, or be emptied by a damaged
// box. The caller has to look at `end_time()` again.
void extend_segment_index(BufferedFile& file, int64_t file_size, int64_t position, zmp4fd_track& track,
                          int64_t time) {
  IndexWalk walk{track, time};
  if (file.setpos(position)) zmp4fd_parse(index_rules, file, file_size, walk);
}

}  // namespace vemo::mp4
