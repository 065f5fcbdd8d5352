// The entry points of vemo/mp4_writer.h.

#include "mp4/writer/writer.h"

#include <algorithm>

#include "common/units.h"
#include "mp4/writer/box_header.h"

namespace vemo::mp4 {
namespace {

// Creates an MP4 file and completes it when its handle is deleted. zmp4fm_create writes ftyp, an
// empty wide box and the header of an open-ended mdat; the samples that zmp4fms_put_frm passes to
// a TrackWriter follow as media data. zmp4fm_delete flushes the tracks, appends moov and goes back
// to put the real size into the mdat header. The tracks belong to the writer handle and share its
// one file.
constexpr zmp4fm_params default_brands = {.has_brands = 1,
                                          .major_brand = fourcc("isom"),
                                          .minor_version = byte_swap(0x200U),
                                          .compatible_brands = {fourcc("mp41")},
                                          .compatible_count = 1,
                                          .rotation = 0};
// The box header of 8 bytes and three words of 4: major brand, minor version and one compatible
// brand.
constexpr uint64_t default_ftyp_size = 20;

// The count is signed, so both ends are checked: zmp4fm_atom_ftyp copies that many brands into an
// array with room for ZMP4FM_MAX_BRANDS. Without has_brands the count does not matter, since the
// defaults replace the whole set.
bool has_valid_brands(const zmp4fm_params& params) {
  return !params.has_brands || (params.compatible_count >= 0 && params.compatible_count <= ZMP4FM_MAX_BRANDS);
}

bool zmp4fm_atom_ftyp(File& file, const zmp4fm_params& params) {
  const zmp4fm_params& brands = params.has_brands ? params : default_brands;
  std::array<uint32_t, 2 + ZMP4FM_MAX_BRANDS> words = {brands.major_brand, brands.minor_version};
  std::copy_n(brands.compatible_brands, brands.compatible_count, &words[2]);
  // The words go out as they lie in memory, so brands and version must already be in file byte
  // order. One compatible brand gives 4 * (2 + 1) = 12 bytes.
  const Bytes payload(reinterpret_cast<const uint8_t*>(words.data()),
                      sizeof words[0] * (2 + brands.compatible_count));
  return zmp4fm_atom_header(file, {"ftyp"}, payload.size()) && file.write(payload);
}

// Keeps room for the longer header that `mdat` needs above 4 GiB.
bool zmp4fm_atom_wide(File& file) { return zmp4fm_atom_header(file, {"wide"}, 0); }

bool zmp4fm_atom_mdat(File& file, uint64_t payload_size) {
  return zmp4fm_atom_header(file, {"mdat"}, payload_size);
}

// Until it is finished, `mdat` has the size 0: it runs to the end of the file.
bool start_file(zmp4fm_ctx& writer, const zcmn_mfal& table, const zmp4fm_params& params) {
  constexpr uint8_t open_mdat[] = {0, 0, 0, 0, 'm', 'd', 'a', 't'};
  File& file = writer.file;
  if (!file.open(table, ZCMN_MFAL_CREATE) || !zmp4fm_atom_ftyp(file, params) || !zmp4fm_atom_wide(file))
    return false;
  // Taken before the header is written, so that finish_file can return to the box itself and not
  // to its payload.
  const std::optional<int64_t> position = file.tell();
  writer.media_data_start = position.value_or(0);
  writer.rotation = params.rotation;
  return position && file.write(open_mdat);
}

uint64_t media_size(const zmp4fm_ctx& writer) {
  uint64_t size = 0;
  for (const Owned<zmp4fms_ctx>& track : writer.tracks) size += track->writer.media_size();
  return size;
}

uint64_t zmp4fm_atom_current_size(const zmp4fm_ctx& writer) {
  return default_ftyp_size + zmp4fm_atom_size(media_size(writer)) + movie_box_size(writer);
}

void finish_file(zmp4fm_ctx& writer) {
  bool has_samples = false;
  for (const Owned<zmp4fms_ctx>& track : writer.tracks) {
    if (track->writer.empty()) continue;
    // Flushes the last chunk and completes the tables, so it must come before moov is built from
    // them. On failure mdat keeps the size 0 and no moov follows.
    if (!track->writer.finish()) return;
    has_samples = true;
  }
  if (!has_samples) return;
  // The media data gets its size even when the movie box is lost.
  static_cast<void>(zmp4fm_atom_moov(writer.file, writer));
  const uint64_t payload_size = media_size(writer);
  const auto header_size = static_cast<int64_t>(zmp4fm_atom_size(payload_size) - payload_size);
  // The new header must end where the payload begins. One of 8 bytes replaces the open header; one
  // of 16 starts 8 bytes earlier and takes over the wide box.
  if (writer.file.seek(writer.media_data_start + box_header_size - header_size)) {
    zmp4fm_atom_mdat(writer.file, payload_size);
  }
}

}  // namespace
}  // namespace vemo::mp4

using namespace vemo;
using namespace vemo::mp4;

zmp4fm_ctx* zmp4fm_create(const zcmn_mfal* table, const zmp4fm_params* params, int32_t* error) {
  Owned<zmp4fm_ctx> writer = make_owned<zmp4fm_ctx>();
  const bool is_ready =
      writer && table && params && has_valid_brands(*params) && start_file(*writer, *table, *params);
  return finish_create(std::move(writer), is_ready ? ZMP4FM_OK : ZMP4FM_FAILED, error);
}

void zmp4fm_delete(zmp4fm_ctx* writer) {
  if (is_valid(writer)) finish_file(*writer);
  delete_handle(writer);
}

int zmp4fm_status(zmp4fm_ctx* writer, uint64_t* size) {
  if (!is_valid(writer) || !size) return ZMP4FM_BAD_HANDLE;
  *size = zmp4fm_atom_current_size(*writer);
  return ZMP4FM_OK;
}

zmp4fms_ctx* zmp4fms_open(zmp4fm_ctx* writer, const zmp4fms_params* params) {
  if (!is_valid(writer) || writer->tracks.size() == ZMP4FM_MAX_TRACKS || !params || !are_valid(*params))
    return nullptr;
  Owned<zmp4fms_ctx> track = make_owned<zmp4fms_ctx>();
  if (!track || !track->writer.open(writer->file, *params)) return nullptr;
  // The size before the push is the position the track will have: the first gets index 0 and id 1.
  track->index = writer->tracks.size();
  return writer->tracks.push_back(std::move(track)) ? writer->tracks.back().get() : nullptr;
}

// Nothing is released here: the writer owns the track, whose buffered samples are written in
// zmp4fm_delete.
void zmp4fms_close(zmp4fms_ctx*) {}

int zmp4fms_put_frm(zmp4fms_ctx* track, const uint8_t* sample, uint32_t size, const uint64_t* time,
                    int32_t is_key) {
  if (!track || track->magic != zmp4fms_ctx::valid_magic) return ZMP4FM_BAD_HANDLE;
  // An empty sample may come with a null pointer, but the time is required.
  if (!time || (!sample && size > 0)) return ZMP4FM_FAILED;
  return track->writer.put({sample, size}, *time, is_key != 0);
}

// Multiplying first keeps the fraction that dividing first would lose; the product must fit in 64
// bits.
uint64_t zmp4fm_time_scale(uint64_t time, uint32_t scale) { return time * scale / ticks_per_second; }

int32_t zmp4fm_time_to_millisec(int64_t time) { return static_cast<int32_t>(time / ticks_per_millisecond); }
