/*
 * Reads a fragmented track sample by sample. The stream's `FragmentPosition` is the shared cursor:
 * `prepare_fragment_sample` settles it on a sample, loading further fragments as needed, and
 * `pass_fragment_sample` moves it on by the size and duration found there. In between,
 * `SampleOutput` measures the sample and writes it, with any encryption data in front. Times count
 * from the track's first sample, whose own time in the file is kept as `time_origin`.
 */
#include "mp4/reader/fragmented_track.h"

#include "mp4/reader/stream.h"

namespace vemo::mp4 {
namespace {

// Without `tfdt`, the random-access table may know when the track starts.
uint64_t time_of_first_sample(const zmp4fd_track& track, const Fragment& fragment) {
  if (const std::optional<uint64_t>& time = fragment.parts[0].decode_time) return *time;
  const RandomAccessTable& table = track.random_access;
  if (table.entries.empty() || table.track_id != track.id) return 0;
  const zmp4fd_tfra_entry& first = table.entries[0];
  // The table's time is used only if its first entry points to this very fragment and to sample 1;
  // otherwise it would date a later sample.
  return first.moof_offset == fragment.start && first.sample_number == 1 ? first.time : 0;
}

// Finds the run of the current sample in the current part.
const SampleRun* find_run(FragmentPosition& at) {
  const TrackFragment& part = at.fragment.parts[at.part];
  for (; at.run < part.runs.size(); ++at.run, at.sample_in_run = 0) {
    const SampleRun& run = part.runs[at.run];
    // The offset is set on entering a run that states one, or the part's first run. Other runs go
    // on where the last sample ended: with base 1000, offset 200 and three samples of 50 bytes,
    // the next run starts at 1350. Repeating the call before a sample is passed gives the same
    // result.
    if (at.sample_in_run == 0 && (run.data_offset || at.run == 0)) {
      at.extent.offset = part.base_offset + run.data_offset.value_or(0);
    }
    if (at.sample_in_run < run.count) return &run;
  }
  return nullptr;
}

// The sizes of what is handed out for a sample, in that order.
struct OutputLayout {
  uint64_t total() const { return prefix + subsample_map + nal_table + data; }

  size_t prefix = 0;
  size_t subsample_map = 0;
  uint64_t nal_table = 0;
  uint64_t data = 0;
};

// Refers into the stream's current fragment, so it must not be used after another fragment has
// been loaded.
class SampleOutput {
 public:
  explicit SampleOutput(zmp4fds_ctx& stream)
      : file_(stream.file),
        description_(stream.track.description),
        at_(stream.fragmented.position),
        encryption_(at_.fragment.parts[at_.part].encryption),
        entry_(encryption_.entry(at_.sample_in_part)) {}

  // Computes the layout without writing sample data. With NAL units, the empty span makes the
  // reader only add up the output length, which may differ from the stored size.
  int measure(OutputLayout& layout) const {
    if (description_.is_encrypted) layout.prefix = prefix_size(encryption_.key());
    layout.data = at_.extent.size;
    if (description_.nal_length_size == 0) return ZMP4FD_OK;

    NalTotals totals;
    const int result = zmp4fd_h264_frm_read(file_, at_.extent, description_.nal_length_size, {}, totals);
    layout.data = totals.length;
    if (description_.is_encrypted) {
      layout.subsample_map = subsample_map_size(entry_);
      // One 32-bit count and one length per unit, so three units take 16 bytes.
      layout.nal_table = sizeof(uint32_t) * (1 + uint64_t{totals.units});
    }
    return result;
  }

  // `output` has room for the layout.
  int write(const OutputLayout& layout, std::span<uint8_t> output) const {
    const auto nal_table = output.subspan(layout.prefix + layout.subsample_map, layout.nal_table);
    // The sample data comes last, after the prefix, the map and the table. The buffer may be
    // larger than the layout, so it is cut to the total first.
    const auto data = output.first(layout.total()).last(layout.data);
    if (description_.is_encrypted) write_prefix(encryption_.key(), entry_.iv, output.data());
    const int nal_length_size = description_.nal_length_size;
    if (nal_length_size == 0) return read_at(file_, at_.extent.offset, data) ? ZMP4FD_OK : ZMP4FD_IO_ERROR;

    NalTotals totals;
    if (!description_.is_encrypted)
      return zmp4fd_h264_frm_read(file_, at_.extent, nal_length_size, data, totals);
    const auto unit_lengths = nal_table.subspan(sizeof totals.units);
    const int result =
        zmp4fd_h264_frm_read_piff(file_, at_.extent, nal_length_size, data, unit_lengths, totals);
    if (result != ZMP4FD_OK) return result;
    store_le(nal_table.data(), totals.units);
    // Comes after the unit count and lengths are stored, because the map is worked out from the
    // finished table.
    write_subsample_map(entry_, nal_table, nal_length_size, &output[layout.prefix]);
    return ZMP4FD_OK;
  }

 private:
  // The order of these members matters: `encryption_` is initialised through `at_`, and `entry_`
  // through `encryption_`.
  BufferedFile& file_;
  const SampleDescription& description_;
  const FragmentPosition& at_;
  const SampleEncryption& encryption_;
  zmp4fds_senc_entry entry_;
};

}  // namespace

bool zmp4fds_start_piff(zmp4fds_ctx& stream) {
  FragmentState& state = stream.fragmented;
  if (!zmp4fds_get_moof(stream, stream.track.first_fragment)) return false;
  // Must follow `zmp4fds_get_moof`, which carries the old decode time over. A first fragment
  // stated at 90000 thus plays from 0, with 90000 as the origin.
  state.position.decode_time = 0;
  state.time_origin = time_of_first_sample(stream.track, state.position.fragment);
  return true;
}

bool zmp4fds_get_moof(zmp4fds_ctx& stream, int64_t position) {
  FragmentState& state = stream.fragmented;
  std::optional<Fragment> fragment = find_fragment(stream.file, state.file_size, position, stream.track);
  if (!fragment) return false;
  // The part, run and sample counters start again, while the decode time carries on for fragments
  // that state none. If the search fails, the old position is kept.
  state.position = {
      .fragment = std::move(*fragment), .extent = {}, .decode_time = state.position.decode_time};
  return true;
}

// Finds the current sample without moving past it, so it can be called repeatedly. Parts and runs
// without samples are skipped; false means that the fragment is used up.
bool zmp4fds_get_sample(zmp4fds_ctx& stream) {
  FragmentPosition& at = stream.fragmented.position;
  for (; at.part < at.fragment.parts.size(); ++at.part, at.run = at.sample_in_part = 0) {
    const SampleRun* run = find_run(at);
    if (!run) continue;
    const SampleDefaults& defaults = at.fragment.parts[at.part].defaults;
    const SampleRun::Entry entry = run->entries.empty() ? SampleRun::Entry{} : run->entries[at.sample_in_run];
    at.duration = entry.duration != 0 ? entry.duration : defaults.duration;
    at.extent.size = entry.size != 0 ? entry.size : defaults.size;
    return true;
  }
  return false;
}

bool prepare_fragment_sample(zmp4fds_ctx& stream) {
  // A loop, since a fragment can have a part of the track and yet no samples. The next search
  // begins behind the current `mdat`.
  while (!zmp4fds_get_sample(stream)) {
    if (!zmp4fds_get_moof(stream, stream.fragmented.position.fragment.end)) return false;
  }
  return true;
}

// Relies on the size and duration that `zmp4fds_get_sample` stored for the current sample, so that
// call must come first.
void pass_fragment_sample(zmp4fds_ctx& stream) {
  FragmentPosition& at = stream.fragmented.position;
  ++at.sample_in_part;
  ++at.sample_in_run;
  at.extent.offset += at.extent.size;
  at.decode_time += at.duration;
}

int zmp4fds_get_frm_piff(zmp4fds_ctx& stream, const SampleRequest& request) {
  if (!prepare_fragment_sample(stream)) return ZMP4FD_END;
  const FragmentPosition& at = stream.fragmented.position;
  request.report_times(stream.track.to_ticks(at.decode_time),
                       stream.track.to_ticks(at.decode_time + at.duration));

  const SampleOutput output(stream);
  OutputLayout layout;
  int result = output.measure(layout);
  if (result == ZMP4FD_OK && !request.is_query()) {
    // Only a successful write moves to the next sample. After a query or `ZMP4FD_TOO_SMALL` the
    // same sample is still current, and the length reported below tells the caller how much room
    // to bring.
    result = layout.total() > request.size ? ZMP4FD_TOO_SMALL : output.write(layout, request.room());
    if (result == ZMP4FD_OK) pass_fragment_sample(stream);
  }
  request.report_length(result == ZMP4FD_OK || result == ZMP4FD_TOO_SMALL ? layout.total() : 0);
  return result;
}

}  // namespace vemo::mp4
