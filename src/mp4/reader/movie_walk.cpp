#include "mp4/reader/movie_walk.h"

namespace vemo::mp4 {
namespace {

constexpr int max_video_tracks = 1;
constexpr int max_tracks_of_a_kind = 16;

// clang-format off
constexpr auto zmp4fd_box_tbl = sorted_by_code<MovieWalk>({
    {"ftyp", leaf, on_ftyp},          {"mdat", leaf, on_mdat},          {"uuid", leaf, on_uuid},
    {"udta", leaf, on_udta},          {"meta", full_leaf, on_meta},     {"ipro", full_parent},
    {"moov", parent, on_moov},        {"mvhd", full_leaf, on_mvhd},

    {"mvex", parent},                 {"mehd", full_leaf, on_mehd},     {"trex", full_leaf, on_trex},
    {"moof", leaf, on_moof},          {"traf", parent},                 {"sidx", full_leaf, on_sidx},
    {"mfra", parent},                 {"tfra", full_leaf, on_tfra},

    {"trak", parent, on_trak},        {"tkhd", full_leaf, on_tkhd},     {"mdia", parent},
    {"mdhd", full_leaf, on_mdhd},     {"hdlr", full_leaf, on_hdlr},     {"minf", parent},
    {"dinf", parent},                 {"stbl", parent, on_stbl},        {"stsd", full_parent, on_stsd},
    {"stts", full_leaf, on_stts},     {"stsc", full_leaf, on_stsc},     {"stsz", full_leaf, on_stsz},
    {"stss", full_leaf, on_stss},     {"svmi", full_leaf, on_svmi},
    {"stco", full_leaf, on_chunk_offsets},                              {"co64", full_leaf, on_chunk_offsets},

    {"avc1", parent, on_visual_entry}, {"hvc1", parent, on_visual_entry}, {"mp4v", parent, on_visual_entry},
    {"encv", parent, on_visual_entry}, {"divx", parent, on_visual_entry}, {"H263", parent, on_visual_entry},
    {"h263", parent, on_visual_entry}, {"s263", parent, on_visual_entry}, {"j420", parent, on_visual_entry},
    {"vc-1", parent, on_visual_entry},
    {"mp4a", parent, on_audio_entry},  {"enca", parent, on_audio_entry},  {"samr", parent, on_audio_entry},
    {"sawb", parent, on_audio_entry},  {"sqcp", parent, on_audio_entry},  {"ac-3", parent, on_audio_entry},
    {"ec-3", parent, on_audio_entry},  {"wma ", parent, on_audio_entry},
    {"evrc", leaf, on_evrc},           {"sevc", leaf, on_evrc},           {"tx3g", full_leaf, on_tx3g},

    {"esds", full_leaf, on_esds},     {"avcC", leaf, on_avcc},          {"hvcC", leaf, on_hvcc},
    {"zmhC", leaf, on_zmhc},          {"dac3", leaf, on_ac3_config},    {"dec3", leaf, on_ac3_config},
    {"dvc1", leaf, on_dvc1},          {"wfex", leaf, on_wfex},

    {"sinf", parent},                 {"frma", leaf, on_frma},          {"schi", parent},
    {"tenc", full_leaf, on_tenc},
});
// clang-format on

bool zmp4fd_sh_valid(const zmp4fd_ctx& demuxer, const zmp4fd_track& track) {
  const SampleTables& tables = track.tables;
  for (const SampleTable& table : {tables.stsc, tables.chunk_offsets, tables.stts, tables.stsz}) {
    if (table.position == 0 || (table.count == 0 && !demuxer.is_fragmented())) return false;
  }
  return track.kind() != ZCMN_STREAM_OTHER && track.timescale > 0;
}

uint32_t video_format(uint32_t indication) {
  switch (indication) {
    case object_type::mpeg4_visual: return fourcc("m4s2");
    case object_type::avc: return fourcc("avc1");
    default: return fourcc("raw ");
  }
}

uint32_t audio_format(uint32_t indication, uint32_t entry_format) {
  switch (indication) {
    case object_type::mpeg4_audio:
    case object_type::mpeg2_aac_main:
    case object_type::mpeg2_aac_lc:
    case object_type::mpeg2_aac_ssr: return ZCMN_FORMAT_AAC;
    case object_type::mpeg2_audio:
    case object_type::mpeg1_audio: return ZCMN_FORMAT_MP3;
    case object_type::qcelp: return fourcc("sqcp");
    default: return entry_format;
  }
}

bool zmp4fd_sh_append(zmp4fd_ctx& demuxer, zmp4fd_track track) {
  SampleDescription& description = track.description;
  if (description.decoder) {
    const uint32_t indication = description.decoder->object_type;
    if (track.handler == handler::video) description.format = video_format(indication);
    if (track.handler == handler::sound) description.format = audio_format(indication, description.format);
  }
  track.index = static_cast<int32_t>(demuxer.tracks.size());
  return demuxer.tracks.push_back(std::move(track));
}

}  // namespace

// Until an `mdat` that fits the file says better, the media data is taken to be all from the last box on.
bool MovieWalk::goes_on_at(int64_t position) {
  if (has_seen_movie && !has_seen_media_data && !demuxer.is_fragmented()) {
    media_data_start = position;
    media_data_size = file_size - position;
  }
  return true;
}

void walk_movie(BufferedFile& file, MovieWalk& movie) {
  if (!zmp4fd_parse(zmp4fd_box_tbl, file, movie.file_size, movie)) movie.has_run_out_of_memory = true;
  zmp4fd_sh_commit(movie);
}

bool zmp4fd_sh_can_append(const zmp4fd_ctx& demuxer, uint32_t handler_type) {
  if (demuxer.tracks.size() >= ZMP4FD_MAX_TRACKS) return false;
  const int32_t kind = kind_of_handler(handler_type);
  if (kind == ZCMN_STREAM_OTHER) return is_one_of(handler_type, {"url ", "alis"});  // data handlers
  return demuxer.count_tracks(kind) < (kind == ZCMN_STREAM_VIDEO ? max_video_tracks : max_tracks_of_a_kind);
}

void zmp4fd_sh_commit(MovieWalk& movie) {
  const Owned<zmp4fd_track> track = std::move(movie.track);
  if (track && zmp4fd_sh_can_append(movie.demuxer, track->handler) &&
      zmp4fd_sh_valid(movie.demuxer, *track)) {
    if (!zmp4fd_sh_append(movie.demuxer, std::move(*track))) movie.has_run_out_of_memory = true;
  }
}

int64_t read_duration(const Box& box, ByteReader& fields, uint32_t timescale) {
  const uint64_t duration = box.read_versioned(fields);
  const uint64_t unknown = box.version == 1 ? UINT64_MAX : UINT32_MAX;
  return duration == unknown ? 0 : std::max<int64_t>(zmp4f_conv_time(duration, timescale), 0);
}

}  // namespace vemo::mp4
