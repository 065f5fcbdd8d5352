// The movie box, as a constant tree of templates that is walked once for sizes and once to write.

#include <algorithm>
#include <array>
#include <span>

#include "mp4/writer/box_header.h"
#include "mp4/writer/raw_struct.h"
#include "mp4/writer/writer.h"

namespace vemo::mp4 {
namespace {

// What a box describes.
struct Scope {
  // Both accessors go through `handle`, so only boxes inside `trak` may use them.
  const TrackWriter& track() const { return handle->writer; }
  const TrackTables& tables() const { return track().tables(); }

  const zmp4fm_ctx& movie;
  const zmp4fms_ctx* handle;  // null outside `trak`
};

// What a box holds before its children.
struct Payload {
  // A null pointer means that the box has nothing before its children. The two functions must
  // agree to the byte, since the header with the size is written before the payload.
  uint64_t (*size)(const Scope& scope) = nullptr;
  bool (*write)(File& file, const Scope& scope) = nullptr;
};

// One node of the tree. Children are held by pointer, so their array has to outlive the node; all
// of them are constants at namespace scope.
struct zmp4fm_atom_tmpl {
  BoxType type;
  Payload payload{};
  const zmp4fm_atom_tmpl* children = nullptr;
  size_t child_count = 0;
  bool (*applies)(const Scope& scope) = nullptr;  // null: always
};

// --- Headers (ISO/IEC 14496-12, 8.2.2, 8.3.2, 8.4.2 and 8.4.3), in version 0 but for a long `mdhd` ---

constexpr uint16_t full_volume = 0x0100;
// The matrix's last column has 30 fractional bits, so this is 1.0.
constexpr int32_t matrix_w = 0x40000000;

// The fields stand in the order of the file, after the version word that the box header writes.
struct MovieHeader {
  uint32_t creation_and_modification[2]{};
  // Units a second: this makes the durations in the movie and track headers milliseconds.
  uint32_t timescale = 1000;
  uint32_t duration = 0;
  uint32_t rate = unity;
  uint16_t volume = full_volume;
  uint16_t reserved[5]{};
  int32_t matrix[9] = {unity, 0, 0, 0, unity, 0, 0, 0, matrix_w};
  uint32_t pre_defined[6]{};
  uint32_t next_track_id = 0;
};
// A row covers neighbouring fields of one width, here 32, 16 and again 32 bits. A new field has to
// join a row of its own width.
constexpr FieldRow movie_header_layout[] = {VEMO_FIELDS(MovieHeader, creation_and_modification, rate),
                                            VEMO_FIELDS(MovieHeader, volume, reserved),
                                            VEMO_FIELDS(MovieHeader, matrix, next_track_id)};

struct TrackHeader {
  uint32_t creation_and_modification[2]{};
  uint32_t track_id = 0;
  uint32_t reserved0 = 0;
  // In the movie's milliseconds, unlike the duration in the media header.
  uint32_t duration = 0;
  uint32_t reserved1[2]{};
  uint16_t layer = 0;
  uint16_t alternate_group = 0;
  uint16_t volume = 0;
  uint16_t reserved2 = 0;
  int32_t matrix[9] = {unity, 0, 0, 0, unity, 0, 0, 0, matrix_w};
  uint32_t width = 0;
  uint32_t height = 0;
};
constexpr FieldRow track_header_layout[] = {VEMO_FIELDS(TrackHeader, creation_and_modification, reserved1),
                                            VEMO_FIELDS(TrackHeader, layer, reserved2),
                                            VEMO_FIELDS(TrackHeader, matrix, height)};

// Version 0 has 32-bit times, version 1 (for a duration that does not fit them) 64-bit ones.
template <typename Word>
struct MediaHeader {
  Word creation_and_modification[2]{};
  uint32_t timescale;
  Word duration;
  uint16_t language = 0;
  uint16_t pre_defined = 0;
};
using ShortMediaHeader = MediaHeader<uint32_t>;
using LongMediaHeader = MediaHeader<uint64_t>;
constexpr FieldRow short_media_header_layout[] = {
    VEMO_FIELDS(ShortMediaHeader, creation_and_modification, duration),
    VEMO_FIELDS(ShortMediaHeader, language, pre_defined)};
// The 64-bit duration after a 32-bit timescale usually leaves a gap in memory. Separate rows keep
// it out of the file: they name 16 + 4 + 8 + 4 = 32 bytes.
constexpr FieldRow long_media_header_layout[] = {
    VEMO_FIELD(LongMediaHeader, creation_and_modification), VEMO_FIELD(LongMediaHeader, timescale),
    VEMO_FIELD(LongMediaHeader, duration), VEMO_FIELDS(LongMediaHeader, language, pre_defined)};

struct HandlerReference {
  uint32_t pre_defined = 0;
  uint32_t type = 0;
  uint32_t reserved[3]{};
  // The name is a counted string without a terminating zero, so its length is the full 12.
  uint8_t name_length = sizeof name;
  char name[12]{};
};
constexpr FieldRow handler_layout[] = {VEMO_FIELDS(HandlerReference, pre_defined, reserved),
                                       VEMO_FIELDS(HandlerReference, name_length, name)};

// The movie and track headers have 32 bits for it; a longer track reads as the longest they can say.
uint32_t milliseconds_of(const TrackWriter& track) {
  // The cap is reached after about 49.7 days.
  return static_cast<uint32_t>(std::min<uint64_t>(track.milliseconds(), UINT32_MAX));
}

MovieHeader movie_header(const Scope& scope) {
  MovieHeader header;
  // The movie lasts as long as its longest track.
  for (const Owned<zmp4fms_ctx>& track : scope.movie.tracks) {
    header.duration = std::max(header.duration, milliseconds_of(track->writer));
  }
  // Counts all tracks, including empty ones that get no `trak`, so three tracks give 4.
  header.next_track_id = scope.movie.tracks.size() + 1;
  return header;
}

TrackHeader track_header(const Scope& scope) {
  const StreamParams& params = scope.track().params();
  TrackHeader header{.track_id = scope.handle->id(), .duration = milliseconds_of(scope.track())};
  // Sound has full volume and no picture size; width and height stay 0.
  if (!params.is_video()) {
    header.volume = full_volume;
    return header;
  }
  // Sizes are 16.16 fixed-point numbers: 1920 is written as 0x07800000.
  header.width = static_cast<uint32_t>(params.media.video.width) * unity;
  header.height = static_cast<uint32_t>(params.media.video.height) * unity;
  for (const auto& [degrees, abcd] : rotations) {
    if (degrees != scope.movie.rotation) continue;
    // The four values go to words 0, 1, 3 and 4, the same that the reader compares. Words 2 and 5
    // keep their 0, and without a matching rotation the matrix stays the identity.
    std::copy_n(&abcd[0], 2, &header.matrix[0]);
    std::copy_n(&abcd[2], 2, &header.matrix[3]);
  }
  return header;
}

uint64_t media_duration(const Scope& scope) { return scope.track().media_duration(); }

// The two conditions are exact opposites, so each track gets exactly one `mdhd`.
bool has_long_media_duration(const Scope& scope) { return media_duration(scope) > UINT32_MAX; }
bool has_short_media_duration(const Scope& scope) { return !has_long_media_duration(scope); }

// The cast to 32 bits loses nothing, because the tree uses that instance only when the duration
// fits.
template <typename Word>
MediaHeader<Word> media_header(const Scope& scope) {
  return {.timescale = scope.track().params().timescale(),
          .duration = static_cast<Word>(media_duration(scope))};
}

HandlerReference handler_reference(const Scope& scope) {
  const StreamParams& params = scope.track().params();
  HandlerReference reference{.type = byte_swap(params.format->handler)};
  // Both names have exactly 12 letters, which is what is copied; a name of another length would
  // need a change to the field.
  std::copy_n(params.is_video() ? "VideoHandler" : "SoundHandler", sizeof reference.name, reference.name);
  return reference;
}

// Makes a payload from a function that fills a struct and the layout that describes it. Both are
// template arguments because the lambdas must convert to plain function pointers and so cannot
// capture. The struct is built afresh at each write.
template <auto Fill, const auto& Layout>
constexpr Payload fields = {
    [](const Scope&) -> uint64_t { return zmp4f_rawstruct_size(Layout); },
    [](File& file, const Scope& scope) { return write_fields(file, Fill(scope), Layout); }};

// --- Constant payloads ---

constexpr std::array<uint8_t, 8> video_media_header{};
constexpr std::array<uint8_t, 4> sound_media_header{};
// The entry count of `dref`, big-endian. It has to match the number of boxes in in_dref.
constexpr std::array<uint8_t, 4> one_entry = {0, 0, 0, 1};

template <const auto& Contents>
constexpr Payload constant = {[](const Scope&) -> uint64_t { return Contents.size(); },
                              [](File& file, const Scope&) { return file.write(Contents); }};

constexpr std::string_view playback_mode = "SEQ_PLAY";

// The text fills the box by itself, with no length or terminating zero.
bool atom_dump_zdln(File& file, const Scope&) { return file.write(bytes_of(playback_mode)); }

constexpr Payload download_mark = {[](const Scope&) -> uint64_t { return playback_mode.size(); },
                                   atom_dump_zdln};

// --- Sample tables ---

uint64_t table_size(const zmp4f_mblk& table) { return sizeof table.count + zmp4f_mblk_datasize(table); }

// `write_block` writes the entries of one block of the list.
template <typename WriteBlock>
bool write_table(File& file, const zmp4f_mblk& table, WriteBlock write_block) {
  // Reports the size of the block taken from the list, not of the bytes written, because
  // write_low_halves writes only half as many. A failed write reports 0, and the dump then falls
  // short of the table's count.
  const auto write = [&](Bytes block) { return write_block(block) ? block.size() : 0; };
  return write_big_endian(file, table.count) && zmp4f_mblk_dump(table, write) == table.count;
}

// The entries are kept big-endian in memory, so whole blocks go out unchanged.
bool write_table(File& file, const zmp4f_mblk& table) {
  return write_table(file, table, [&](Bytes block) { return file.write(block); });
}

// The member pointer selects the list, so one template serves each table that is stored as it is
// written.
template <zmp4f_mblk TrackTables::*Table>
constexpr Payload table = {
    [](const Scope& scope) { return table_size(scope.tables().*Table); },
    [](File& file, const Scope& scope) { return write_table(file, scope.tables().*Table); }};

constexpr Payload descriptions = {
    [](const Scope& scope) { return zmp4fm_stsd_size(scope.tables().descriptions); },
    [](File& file, const Scope& scope) { return zmp4fm_stsd_dump(file, scope.tables().descriptions); }};

// In the place of a constant sample size, 0 says that a list of sizes follows.
constexpr uint32_t sizes_vary = 0;
constexpr Payload sample_sizes = {
    [](const Scope& scope) { return sizeof sizes_vary + table_size(scope.tables().sample_sizes); },
    [](File& file, const Scope& scope) {
      return write_big_endian(file, sizes_vary) && write_table(file, scope.tables().sample_sizes);
    }};

bool write_low_halves(File& file, Bytes offsets) {
  // Half a block is enough: each offset of 8 bytes leaves 4.
  std::array<uint8_t, sizeof(zmp4f_mblk::Block::bytes) / 2> halves;
  size_t size = 0;
  for (ByteReader wide(offsets); !wide.empty(); size += sizeof(uint32_t)) {
    // The cast drops the high half, which is 0 in each offset because this payload is used only if
    // has_narrow_offsets holds.
    store_be(&halves[size], static_cast<uint32_t>(wide.u64be()));
  }
  return file.write(Bytes(halves).first(size));
}

// One word for the count and one for each offset: 10 offsets take 44 bytes, where `co64` would
// take 84. The count is widened before the product, which might not fit 32 bits.
constexpr Payload narrow_chunk_offsets = {
    [](const Scope& scope) { return sizeof(uint32_t) * (1 + uint64_t{scope.tables().chunk_offsets.count}); },
    [](File& file, const Scope& scope) {
      return write_table(file, scope.tables().chunk_offsets,
                         [&](Bytes block) { return write_low_halves(file, block); });
    }};

// --- The tree ---

bool is_video(const Scope& scope) { return scope.track().params().is_video(); }
// Whatever is not video counts as audio here, so each track gets one of the two media headers.
bool is_audio(const Scope& scope) { return !is_video(scope); }

bool has_wide_offsets(const Scope& scope) {
  zmp4f_mblk::Iterator iterator;
  const void* last = zmp4f_mblk_elem_last(scope.tables().chunk_offsets, iterator);
  // Looking at the last offset is enough as long as chunks are listed in ascending order. A track
  // without chunks has no last element and takes the narrow table.
  return last && load_be<uint64_t>(last) > UINT32_MAX;
}

bool has_narrow_offsets(const Scope& scope) { return !has_wide_offsets(scope); }

// Works on its own copy of the node, so the condition can be added while the constant tree is
// being built.
constexpr zmp4fm_atom_tmpl only_if(bool (*applies)(const Scope&), zmp4fm_atom_tmpl box) {
  box.applies = applies;
  return box;
}

// Taking the array by reference lets the compiler deduce the number of children, which cannot
// drift from the list.
template <size_t Count>
constexpr zmp4fm_atom_tmpl with(const zmp4fm_atom_tmpl (&children)[Count], BoxType type,
                                Payload payload = {}) {
  return {type, payload, children, Count};
}

constexpr uint32_t track_is_enabled = 1;
constexpr uint32_t version_1 = 1U << 24;
// With this flag the `url ` box needs no location, so it has no payload.
constexpr uint32_t data_is_in_this_file = 1;

// Of the two offset tables exactly one applies. Sound gets no `stss`, and a track without that box
// has only sync samples by the standard.
constexpr zmp4fm_atom_tmpl in_stbl[] = {
    {{"stsd", 0}, descriptions},
    {{"stts", 0}, table<&TrackTables::time_runs>},
    {{"stsz", 0}, sample_sizes},
    {{"stsc", 0}, table<&TrackTables::chunk_runs>},
    only_if(has_narrow_offsets, {{"stco", 0}, narrow_chunk_offsets}),
    only_if(has_wide_offsets, {{"co64", 0}, table<&TrackTables::chunk_offsets>}),
    only_if(is_video, {{"stss", 0}, table<&TrackTables::sync_samples>}),
};
constexpr zmp4fm_atom_tmpl in_dref[] = {{{"url ", data_is_in_this_file}}};
constexpr zmp4fm_atom_tmpl in_dinf[] = {with(in_dref, {"dref", 0}, constant<one_entry>)};
constexpr zmp4fm_atom_tmpl in_minf[] = {
    only_if(is_video, {{"vmhd", 1}, constant<video_media_header>}),
    only_if(is_audio, {{"smhd", 0}, constant<sound_media_header>}),
    with(in_dinf, {"dinf"}),
    with(in_stbl, {"stbl"}),
};
constexpr zmp4fm_atom_tmpl in_mdia[] = {
    only_if(has_short_media_duration,
            {{"mdhd", 0}, fields<media_header<uint32_t>, short_media_header_layout>}),
    only_if(has_long_media_duration,
            {{"mdhd", version_1}, fields<media_header<uint64_t>, long_media_header_layout>}),
    {{"hdlr", 0}, fields<handler_reference, handler_layout>},
    with(in_minf, {"minf"}),
};
constexpr zmp4fm_atom_tmpl in_trak[] = {
    {{"tkhd", track_is_enabled}, fields<track_header, track_header_layout>},
    with(in_mdia, {"mdia"}),
};
constexpr zmp4fm_atom_tmpl in_udta[] = {{{"ZDLN"}, download_mark}};
// Listed in the order of the file. The single `trak` entry stands for all tracks; for_each_child
// repeats it.
constexpr zmp4fm_atom_tmpl in_moov[] = {
    {{"mvhd", 0}, fields<movie_header, movie_header_layout>},
    with(in_trak, {"trak"}),
    with(in_udta, {"udta"}),
};
constexpr zmp4fm_atom_tmpl movie_box = with(in_moov, {"moov"});

// Calls visit(child, scope) for each box inside `box`, until it returns false. Each track has a `trak`.
template <typename Visit>
bool for_each_child(const zmp4fm_atom_tmpl& box, const Scope& scope, Visit visit) {
  for (const zmp4fm_atom_tmpl& child : std::span(box.children, box.child_count)) {
    if (child.type.code == fourcc("trak")) {
      // Here the scope gains its handle, and everything below `trak` inherits it. Tracks without
      // samples are left out of both walks, so the sizes still match.
      for (const Owned<zmp4fms_ctx>& track : scope.movie.tracks) {
        if (!track->writer.empty() && !visit(child, Scope{scope.movie, track.get()})) return false;
      }
    } else if ((!child.applies || child.applies(scope)) && !visit(child, scope)) {
      return false;
    }
  }
  return true;
}

// Leaves out the header of `box` itself; box_size adds those of the children. The visitor always
// returns true, so no child is missed.
uint64_t content_size(const zmp4fm_atom_tmpl& box, const Scope& scope) {
  uint64_t size = box.payload.size ? box.payload.size(scope) : 0;
  for_each_child(box, scope, [&](const zmp4fm_atom_tmpl& child, const Scope& inner) {
    size += box_size(child.type, content_size(child, inner));
    return true;
  });
  return size;
}

bool write_box(File& file, const zmp4fm_atom_tmpl& box, const Scope& scope) {
  const auto write_child = [&](const zmp4fm_atom_tmpl& child, const Scope& inner) {
    return write_box(file, child, inner);
  };
  // The header needs the size first, so each box measures its whole subtree again: an `stbl` is
  // measured for `moov`, `trak`, `mdia`, `minf` and itself. The order is header, payload,
  // children, and the first failure ends the walk.
  return zmp4fm_atom_header(file, box.type, content_size(box, scope)) &&
         (!box.payload.write || box.payload.write(file, scope)) && for_each_child(box, scope, write_child);
}

}  // namespace

// Uses the same tree as the writing pass, so the result holds only while the tracks and their
// tables stay unchanged.
uint64_t movie_box_size(const zmp4fm_ctx& writer) {
  return zmp4fm_atom_size(content_size(movie_box, {writer, nullptr}));
}

bool zmp4fm_atom_moov(File& file, const zmp4fm_ctx& writer) {
  // The scope starts without a track, so `mvhd` and `udta` must rely on the movie alone.
  return write_box(file, movie_box, {writer, nullptr});
}

}  // namespace vemo::mp4
