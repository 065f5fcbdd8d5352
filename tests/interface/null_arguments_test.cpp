// Null for each pointer argument of the C interface, the handle and the other arguments being sound: the
// documented code, the documented effect of an optional argument, or nothing at all; never a crash.

#include <chrono>
#include <climits>
#include <memory>
#include <thread>

#include "engine/pipelines/wma.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "vemo/aac.h"
#include "vemo/aac_encoder.h"
#include "vemo/aacfile.h"
#include "vemo/asf.h"
#include "vemo/bits.h"
#include "vemo/flac.h"
#include "vemo/media_type.h"
#include "vemo/memory.h"
#include "vemo/mp3file.h"
#include "vemo/mp4.h"
#include "vemo/mp4_writer.h"
#include "vemo/mpegaudio.h"
#include "vemo/mpegaudio_math.h"
#include "vemo/ogg.h"
#include "vemo/resizer.h"
#include "vemo/vemo.h"
#include "vemo/vorbis.h"
#include "vemo/wav.h"
#include "vemo/wma.h"

namespace vemo::test {
namespace {

// What a row gives besides a result code.
constexpr int nothing = INT_MIN;        // the call returns nothing
// The markers sit at the very bottom of the int range, far from small codes such as 0 and -1, and
// differ from one another, so a row cannot pass by mixing up two outcomes. With 32-bit int a
// failure message shows them as -2147483648 for nothing, -2147483647 for made_one and -2147483646
// for untouched.
constexpr int made_one = INT_MIN + 1;   // a create or open call returned a handle, since deleted
// Planted by fresh_error before a call and given back by made_or when the call returns no handle
// and stores no code. The rows that open an MP4 or ASF stream on a null demuxer, and the one that
// creates a WMA decoder from a null descriptor, expect exactly this.
constexpr int untouched = INT_MIN + 2;  // the error word was left as it was

// Two seconds of a sine tone. ffmpeg takes the container from the extension in name, and also the
// codec unless options names one, so "null.wav" and "null.flac" get by with empty options.
std::string sound(const std::string& name, const std::string& options) {
  return made(name, "ffmpeg -f lavfi -i sine=d=2 " + options + " $OUT");
}
// Two seconds at 25 frames a second make 50 pictures, and -g 12 asks for a key frame at least
// every 12 of them, so the video track has five or more. The codec choices in options come after
// both inputs and so apply to the output. Nothing here promises which stream comes first; callers
// look the numbers up with index_of.
std::string with_video(const std::string& name, const std::string& options) {
  return made(name,
              "ffmpeg -f lavfi -i testsrc=d=2:s=96x64:r=25 -f lavfi -i sine=d=2 " + options + " -g 12 $OUT");
}

// Carries the library's delete function as a value, so that one template serves every handle type
// instead of one deleter class for each.
template <typename T>
struct Deleter {
  // Must be set by whoever builds the deleter: a value-initialised one holds null here and would
  // crash on its first real handle.
  void (*free)(T*);
  // unique_ptr calls this only for a pointer that is not null, so a handle that was never made
  // needs no check here.
  void operator()(T* handle) const { free(handle); }
};
// Owns one C handle together with the function that ends it. reset(handle) replaces only the
// pointer and keeps the function, which is what lets the decoders in Handles start out null and be
// filled in later.
template <typename T>
using Held = std::unique_ptr<T, Deleter<T>>;

// T is deduced from both arguments, so a delete function for another handle type does not compile.
// A null handle is reported but still wrapped, and the set-up carries on; the rows that use that
// handle then run with null in its place.
template <typename T>
Held<T> hold(T* handle, void (*free)(T*)) {
  // The text of the function's signature includes T, which tells the reader of a failure which
  // kind of handle could not be made.
  EXPECT_NE(handle, nullptr) << __PRETTY_FUNCTION__;
  return Held<T>(handle, {free});
}

// One word shared by the rows, which run one after another. A row that passes null for the error
// argument leaves it as an earlier row left it, so if such a call fails, the value made_or returns
// says nothing about that call.
int32_t error = 0;  // of the create calls
// Written as an argument of the create call itself, so the reset always happens before the callee
// runs and no code from an earlier row can be read as its result.
int32_t* fresh_error() {
  error = untouched;
  return &error;
}

// The outcome of a call that makes a handle: made_one, or what it stored in `error`.
template <typename T>
int made_or(T* handle, void (*free)(T*)) {
  // The code is looked at only when there is no handle. A function that returns a handle along
  // with an error needs a different form of row, which is why the zwavd_create rows for table and
  // info delete the handle and return error directly.
  if (!handle) return error;
  // Deleted at once, so the create rows leave nothing open, and each of them also runs the
  // matching delete function on a handle that has just been made.
  free(handle);
  return made_one;
}

// vemo_deinit returns a result, while Deleter and made_or take a function that returns void. This
// wrapper drops the result so that the engine's handle fits both.
void release_song(vemo_ctx* song) { vemo_deinit(song); }

// Finds the first stream of a kind. If there is none the result is count, one past the last valid
// stream number: with count 2 and no match it returns 2. Callers do not test for that; the open
// calls that use the number get it as it is, and hold reports the missing handle if they refuse
// it.
int index_of(const uint32_t* kinds, int count, uint32_t kind) {
  int index = 0;
  while (index < count && kinds[index] != kind) ++index;
  return index;
}

// A sound handle of each kind, the files behind them, and one unit of input for each decoder and the encoder.
struct Handles {
  // Members are initialised in the order they are declared before this body runs, and destroyed in
  // the reverse order. The declarations therefore go from files to readers to streams: each needs
  // the one before it to exist, and streams are closed before their demuxer, and demuxers before
  // their file. Moving a member can break either direction.
  Handles();
  // Split from the constructor and called as its last step; it relies on the decoders and the
  // writer being in place, since it opens a track on one and checks the others.
  void open_the_rest();

  // The create rows open further readers on these same tables while the long-lived handles below
  // are still open, so a table has to serve more than one reader at a time.
  const DiskFile wav_file{sound("null.wav", "")};
  const DiskFile mp3_file{sound("null.mp3", "-c:a libmp3lame")};
  const DiskFile aac_file{sound("null.aac", "-c:a aac")};
  const DiskFile flac_file{sound("null.flac", "")};
  // The codec is named outright here and in the files below, so that the packets are the kind that
  // the decoder in this test takes whatever ffmpeg would pick by itself.
  const DiskFile ogg_file{sound("null.ogg", "-c:a libvorbis")};
  const DiskFile wma_file{sound("null.wma", "-c:a wmav2")};
  // This file and the next two hold both a picture and a sound stream, because the calls for video
  // information and index tables need a video stream to be sound in all but the null argument.
  const DiskFile ogv_file{with_video("null.ogv", "-c:v libtheora -c:a libvorbis")};
  const DiskFile mp4_file{with_video("null.mp4", "-c:v mpeg4 -c:a aac")};
  const DiskFile wmv_file{with_video("null.wmv", "-c:v wmv2 -c:a wmav2")};
  // Takes what the MP4 writer puts out. It is declared before writer and so outlives it, which
  // matters if the writer still writes while it is being deleted.
  MemoryFile written;

  // Info and error are both null here. The first frames are read through the long-lived handles,
  // so leaving out the optional arguments is tried even before the rows run.
  Held<zwavd_ctx> wav{hold(zwavd_create(wav_file.table(), nullptr, nullptr), zwavd_delete)};
  Held<zmp123fd_ctx> mp3{hold(zmp123fd_create(mp3_file.table(), nullptr, nullptr, nullptr), zmp123fd_delete)};
  // Must stand before aac: the create call fills it while aac is being initialised. Declared
  // after, its own {} would run later and wipe out the sample rate and channel count that the
  // constructor needs for aac_config. The other info records below stand before their demuxers for
  // the same reason.
  zaacfd_info aac_info{};
  Held<zaacfd_ctx> aac{hold(zaacfd_create(aac_file.table(), nullptr, &aac_info, nullptr), zaacfd_delete)};
  Held<zflacfd_ctx> flac{hold(zflacfd_create(flac_file.table(), nullptr, nullptr, nullptr), zflacfd_delete)};
  // A hint of zero with an address to pass. zoggd_create refuses a null hint, as its row expects,
  // so here it must point at something; the MP3, AAC and FLAC readers accept either form.
  const int64_t no_hint = 0;
  // zoggd_create also refuses a null info, so a record is needed even though nothing reads this
  // one afterwards.
  zoggd_file_info ogg_info{};
  Held<zoggd_ctx> ogg{hold(zoggd_create(ogg_file.table(), &no_hint, &ogg_info, nullptr), zoggd_delete)};
  zoggd_file_info ogv_info{};
  Held<zoggd_ctx> ogv{hold(zoggd_create(ogv_file.table(), &no_hint, &ogv_info, nullptr), zoggd_delete)};
  // Reads the table that creating ogv has just filled, so it has to come after that member and
  // before the streams that are opened by this number.
  const int ogv_audio = index_of(ogv_info.stream_kind, ogv_info.stream_count, ZCMN_STREAM_AUDIO);
  const int ogv_video = index_of(ogv_info.stream_kind, ogv_info.stream_count, ZCMN_STREAM_VIDEO);
  // Kept open for the whole table. The rows for zoggds functions read, seek and query this one
  // stream, while rows that test zoggds_open make streams of their own on ogg.
  Held<zoggds_ctx> ogv_sound{hold(zoggds_open(ogv.get(), ogv_audio, nullptr), zoggds_close)};
  Held<zoggds_ctx> ogv_picture{hold(zoggds_open(ogv.get(), ogv_video, nullptr), zoggds_close)};
  // Like the Ogg demuxer, zmp4fd_create needs a real info record; its row for a null one expects
  // ZMP4FD_FAILED.
  zmp4fd_file_info mp4_info{};
  Held<zmp4fd_ctx> mp4{hold(zmp4fd_create(mp4_file.table(), 0, &mp4_info, nullptr), zmp4fd_delete)};
  // The entries of kinds have another type than index_of takes, so the array is read through a
  // cast. That holds only as long as an entry is 32 bits wide.
  const int mp4_audio =
      index_of(reinterpret_cast<const uint32_t*>(mp4_info.kinds), mp4_info.track_count, ZCMN_STREAM_AUDIO);
  const int mp4_video =
      index_of(reinterpret_cast<const uint32_t*>(mp4_info.kinds), mp4_info.track_count, ZCMN_STREAM_VIDEO);
  // The rows for reading, seeking and text information use the sound stream; those for video
  // information and the index table use mp4_picture.
  Held<zmp4fds_ctx> mp4_sound{hold(zmp4fds_open(mp4.get(), mp4_audio, nullptr), zmp4fds_close)};
  Held<zmp4fds_ctx> mp4_picture{hold(zmp4fds_open(mp4.get(), mp4_video, nullptr), zmp4fds_close)};
  zwmfd_file_info wma_info{};
  // The second argument is null here, as it also is in a row of its own that expects a handle.
  // Stream 0 of this demuxer is opened for a while in the constructor and closed again, so that
  // rows can open it afresh.
  Held<zwmfd_ctx> wma{hold(zwmfd_create(wma_file.table(), nullptr, &wma_info, nullptr), zwmfd_delete)};
  zwmfd_file_info wmv_info{};
  Held<zwmfd_ctx> wmv{hold(zwmfd_create(wmv_file.table(), nullptr, &wmv_info, nullptr), zwmfd_delete)};
  const int wmv_audio = index_of(wmv_info.kind, wmv_info.stream_count, ZCMN_STREAM_AUDIO);
  const int wmv_video = index_of(wmv_info.kind, wmv_info.stream_count, ZCMN_STREAM_VIDEO);
  // A second demuxer on the same file, on which no stream is ever opened. The zwmfd_get_idx_table
  // rows use it instead of wmv, whose two streams stay open throughout. Creating it fills wmv_info
  // once more; wmv_audio and wmv_video have been taken from the record by then.
  Held<zwmfd_ctx> wmv_unopened{
      hold(zwmfd_create(wmv_file.table(), nullptr, &wmv_info, nullptr), zwmfd_delete)};
  Held<zwmfds_ctx> wmv_sound{hold(zwmfds_open(wmv.get(), wmv_audio, nullptr), zwmfds_close)};
  Held<zwmfds_ctx> wmv_picture{hold(zwmfds_open(wmv.get(), wmv_video, nullptr), zwmfds_close)};
  // Being static and constexpr, it exists before any Handles does, so its place among the members
  // does not matter, and rows can pass its address again for writers of their own.
  static constexpr zmp4fm_params writer_params = {};
  Held<zmp4fm_ctx> writer{hold(zmp4fm_create(written.table(), &writer_params, nullptr), zmp4fm_delete)};
  // Set in open_the_rest and null until then. It has no Held because no close call is made for it
  // here: it is usable only while writer lives, and the zmp4fms_close row passes null rather than
  // this track.
  zmp4fms_ctx* track = nullptr;  // the writer's

  // The decoders start out null but with their delete function already in place. They cannot be
  // made here, because the init calls come first and some of them need data read from the files;
  // the constructor fills them in with reset.
  Held<zmp123d_ctx> mp3_decoder{nullptr, {zmp123d_delete}};
  Held<zaacd_ctx> aac_decoder{nullptr, {zaacd_delete}};
  Held<zflacd_ctx> flac_decoder{nullptr, {zflacd_delete}};
  Held<zvorbisd_ctx> vorbis_decoder{nullptr, {zvorbisd_delete}};
  Held<zwmad_ctx> wma_decoder{nullptr, {zwmad_delete}};
  // Can be made right here although encoder_config is declared further down, because that is a
  // compile-time constant and not an ordinary member that would still be uninitialised.
  Held<zaace_ctx> encoder{hold(zaace_create(&encoder_config, nullptr), zaace_delete)};
  // Has to wait for the constructor body: resizer_config and picture are ordinary members declared
  // later and do not exist yet at this point.
  Held<zcmn_irsz_ctx> resizer{nullptr, {zcmn_irsz_delete}};
  // Made in open_the_rest, once song_path has been built. It is ended through release_song, since
  // vemo_deinit does not fit the deleter directly.
  Held<vemo_ctx> song{nullptr, {release_song}};

  // One unit for each decoder, copied out of buffer because the next read overwrites it. The rows
  // feed the same unit again and again, so they do not depend on how far the readers have got.
  ByteVector mp3_frame, aac_block, flac_frame, vorbis_packet, wma_payload;
  // Only describes the vector's memory and copies nothing, so the vector must outlive the result
  // and must not grow meanwhile. Rows ask for a new descriptor before each call, so nothing that a
  // call changes in it reaches the next row.
  zcmn_bs_buf input(ByteVector& bytes) { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }

  // PCM of any decoder's call.
  zcmn_pcm_buf pcm() {
    // Starts from all zeros so that the fields other than the data pointers have a known value
    // whichever decoder gets it.
    zcmn_pcm_buf output = {};
    // Every slot gets memory of its own, so a decoder may put all channels into the first slot or
    // spread them over several without running into a null pointer.
    for (int slot = 0; slot < ZCMN_PCM_SLOTS; ++slot) output.data[slot] = pcm_memory[slot].data();
    return output;
  }
  // An integer does not convert implicitly to a vector, so these braces mean "this many copies of
  // that vector" and not a list of two elements. All decoders share the memory, so the size chosen
  // for a slot has to be enough for the largest output of any of them.
  std::vector<std::vector<uint8_t>> pcm_memory{ZCMN_PCM_SLOTS, std::vector<uint8_t>(ZWMAD_MAX_PCM_V3)};

  // A constant like the two below: rows create more decoders from the very settings that the
  // long-lived decoder was made with, so a refusal there can only come from the null argument.
  static constexpr zmp123d_cfg mp3_config = {1, 0, 2, 0};
  // Not a constant like its neighbours, because the sample rate and channel count come from
  // aac_info and are known only once the file has been opened.
  zaacd_cfg aac_config{};
  static constexpr zflacd_cfg flac_config = {1, 0, 0, 0};
  static constexpr zvorbisd_cfg vorbis_config = {1, 0, 0, 0};
  // Filled by convert_initdsc from what the demuxer says about the stream, and needed before the
  // first zwmad_create. It stays a member because a row creates a second decoder from it.
  zwmad_initdsc wma_descriptor{};
  // encoder_pcm and block are sized for two channels; a change of the channel count has to be made
  // in all three places.
  static constexpr zaace_cfg encoder_config = {128000, 44100, 2};
  // One frame of two channels of 16-bit samples, all zero and therefore silent. With 1024 samples
  // to a frame it would be 1024 * 2 * 2 = 4096 bytes.
  std::vector<uint8_t> encoder_pcm = std::vector<uint8_t>(ZAACE_FRAME_SAMPLES * 2 * sizeof(int16_t));
  // Room for the largest coded frame of two channels, so a row that expects a bad argument does
  // not get its error from too small an output.
  std::vector<uint8_t> block = std::vector<uint8_t>(2 * ZAACE_MAX_BYTES_PER_CHANNEL);
  // Only the first slot is set, since encoder_pcm holds both channels in one block; the other
  // pointers are null through the designated initialiser.
  zcmn_pcm_buf encoder_input() { return {.data = {encoder_pcm.data()}}; }
  // The size field tells the encoder how much room there is. It is built anew for each row, so a
  // size changed by one call does not limit the next.
  zcmn_bs_buf encoder_output() { return {block.data(), static_cast<uint32_t>(block.size())}; }

  // Written with = and parentheses because a member initialiser cannot use parentheses alone, and
  // braces would mean something else: {16} is a vector of one byte with the value 16, not sixteen
  // zero bytes.
  std::vector<uint8_t> picture = std::vector<uint8_t>(16);
  // Holds a pointer into picture, which is why picture is declared first and must not be resized
  // while a resizer made from this may run.
  zcmn_irsz_cfg resizer_config = {ZCMN_IRSZ_GREY, ZCMN_IRSZ_WHOLE, 4, 4, 4, 0, 2, 2, 2, picture.data()};
  // Stays a member after song has been made, because the rows for vemo_init and vemo_open_mfal
  // pass it again.
  vemo_open_param song_param{};
  // Kept for as long as song_param, which holds only the pointer from c_str() and would dangle if
  // the path were a temporary.
  const std::string song_path = designed_song();

  // Scratch memory for everything: the first reads, the output of the rows and the bit reader and
  // writer. It has to remain an array, since sizeof gives its capacity throughout; for a pointer
  // or a vector the same expression would compile and give a wrong, small number.
  uint8_t buffer[ZWMAD_MAX_PAYLOAD] = {};
  // Keeps whatever the last call stored. Rows do not compare it, and those that pass it as a size
  // send along the value left by an earlier row.
  uint32_t length = 0;
  // Rows pass this one address for start and end, or for target and reached, because only the
  // result code is compared. A row in which the seek target matters sets it to 0 first, as an
  // earlier read or seek may have left any time in it.
  int64_t time = 0;
  zcmn_bsr bit_reader{};
  zcmn_bsw bit_writer{};
  zwmf_guid guid{};
  // Filled in open_the_rest and kept, since the row that opens a track on a null writer must have
  // sound parameters to show that the writer is what is refused.
  zmp4fms_params track_params{};
  // Static, so the pointer stored in track_params stays good and sizeof gives the true length. The
  // rows for zaacd_check_stream use it too; the one with null bytes still passes this length, so
  // the call has to look at the pointer and not only at the count.
  static constexpr uint8_t aac_lc_config[] = {0x12, 0x10};
};

// Takes the first unit from each reader, then makes the decoders and gives FLAC and Vorbis their
// headers, and leaves the rest to open_the_rest. The checks are EXPECT because a fatal assertion
// of GoogleTest cannot be used in a constructor; after a failed one the set-up continues with what
// it has.
Handles::Handles() {
  // A variable rather than the plain sizeof because the header calls below take its address: it
  // goes in as the room available and comes back as the bytes stored.
  uint32_t size = sizeof buffer;
  EXPECT_EQ(zmp123fd_get_frm(mp3.get(), buffer, size, &length, nullptr, nullptr), ZMP123FD_OK);
  // length is what the call has just stored, so the copy has the size of the frame and not of the
  // whole buffer.
  mp3_frame.assign(buffer, buffer + length);
  EXPECT_EQ(zaacfd_get_frm(aac.get(), buffer, size, &length, nullptr, nullptr), ZAACFD_OK);
  aac_block.assign(buffer, buffer + length);
  // Leaves the length of the header in size, so from here on size is no longer the capacity of
  // buffer. The next read therefore spells out sizeof buffer.
  EXPECT_EQ(zflacfd_get_fmt(flac.get(), buffer, &size), ZFLACFD_OK);
  // Copied before the next read overwrites buffer; the decoder that takes the header does not
  // exist yet.
  ByteVector flac_header(buffer, buffer + size);
  EXPECT_EQ(zflacfd_get_frm(flac.get(), buffer, sizeof buffer, &length, nullptr, nullptr), ZFLACFD_OK);
  flac_frame.assign(buffer, buffer + length);

  // Each library's init call is made once, ahead of its first decoder. The rows that create more
  // decoders do not repeat it.
  zmp123_init();
  mp3_decoder.reset(zmp123d_create(&mp3_config, nullptr));
  zaac_init();
  // The casts are needed because braces do not allow a signed value to narrow into an unsigned
  // field. Rate and channels are those of the file that aac_block comes from, so the decoder is
  // set up for the block it will be fed.
  aac_config = {1,
                2,
                2,
                0,
                ZAACD_NO_SBR,
                static_cast<uint32_t>(aac_info.sample_rate),
                static_cast<uint32_t>(aac_info.channels),
                0};
  aac_decoder.reset(zaacd_create(&aac_config, nullptr));
  zflac_init();
  flac_decoder.reset(zflacd_create(&flac_config, nullptr));
  // Points into the local flac_header, which is enough because the descriptor is used only for the
  // one call below.
  zcmn_bs_buf header = input(flac_header);
  zflacd_dec_stat flac_status = {};
  // Gives the decoder the stream header before any frame. No output is wanted from a header, so
  // the PCM argument is null. The rows that decode flac_frame and expect ZFLACD_OK run on this
  // prepared decoder.
  EXPECT_EQ(zflacd_decode(flac_decoder.get(), &header, nullptr, &flac_status), ZFLACD_OK);

  zvorbis_init();
  vorbis_decoder.reset(zvorbisd_create(&vorbis_config, nullptr));
  // size still holds the length of the FLAC header from above. Without this line the Vorbis
  // headers would be offered only that much room.
  size = sizeof buffer;
  EXPECT_EQ(zoggd_get_format(ogg.get(), 0, buffer, &size), ZOGGD_OK);
  // Points straight at buffer without a copy, which works because the headers are decoded before
  // the next read touches that memory.
  zcmn_bs_buf headers = {buffer, size};
  zcmn_dec_stat status = {};
  // Headers go in without a PCM buffer, which this decoder accepts, but it refuses a null status,
  // as its row expects, so a record is passed although nothing reads it. The order matters:
  // headers first, sound packets later.
  EXPECT_EQ(zvorbisd_decode(vorbis_decoder.get(), &headers, nullptr, &status), ZVORBISD_OK);
  {
    // The stream lives only in this block. It is closed at the closing brace, so stream 0 of ogg
    // is free again when the zoggds_open row opens it.
    const Held<zoggds_ctx> stream = hold(zoggds_open(ogg.get(), 0, nullptr), zoggds_close);
    EXPECT_EQ(zoggds_get_frm(stream.get(), buffer, sizeof buffer, &length, nullptr, nullptr), ZOGGD_OK);
    // This packet was read through the stream, whereas the headers came from the demuxer, so it is
    // sound data and not one of the headers.
    vorbis_packet.assign(buffer, buffer + length);
  }

  zwma_init();
  {
    // Closed at the end of the block like the Ogg stream above, so that the zwmfds_open row finds
    // stream 0 of wma unopened.
    const Held<zwmfds_ctx> stream = hold(zwmfds_open(wma.get(), 0, nullptr), zwmfds_close);
    zwmfds_aud_info audio = {};
    EXPECT_EQ(zwmfds_get_info_aud(stream.get(), &audio), ZWMF_OK);
    // Turns the demuxer's description of the stream into the form zwmad_create takes, with the
    // engine's own function, so the decoder is set up here just as the engine would do it. Zero
    // means success.
    EXPECT_EQ(engine::convert_initdsc(wma.get(), 0, audio, wma_descriptor), 0);
    EXPECT_EQ(zwmfds_get_frm(stream.get(), buffer, sizeof buffer, &length, nullptr, nullptr, nullptr),
              ZWMF_OK);
    // The payload is taken from the same stream as the descriptor, so the two belong together when
    // the rows decode it.
    wma_payload.assign(buffer, buffer + length);
  }
  // Has to follow convert_initdsc, which fills the descriptor. A null result is not noticed here
  // but in the check at the end of open_the_rest.
  wma_decoder.reset(zwmad_create(&wma_descriptor, nullptr));

  open_the_rest();
}

// The handles that need no file of their own.
void Handles::open_the_rest() {
  resizer.reset(zcmn_irsz_create(&resizer_config, nullptr));
  // The path is passed as a pointer into song_path, so that string must not change from here on.
  song_param = {song_path.c_str(), VEMO_FAST};
  song.reset(vemo_init(&song_param, nullptr));
  EXPECT_EQ(vemo_extract(song.get()), VEMO_OK);
  // Waits until the extraction has left its running state, so the rows deal with a settled song
  // and no work goes on beside them. There is no time limit: a song that stays in that state holds
  // up the test. If song were null, the call would answer VEMO_BAD_HANDLE instead and the loop
  // would end.
  while (vemo_get_stat(song.get()) == VEMO_STATE_EXTRACTING)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // Fields that are not named are zero. The audio format and the configuration are filled in
  // afterwards, and all of it has to be complete before zmp4fms_open.
  track_params = {.media_type = ZCMN_MT_AAC, .profile = ZMP4FMS_AAC_PROFILE_FIRST, .chunk_size = 4096};
  track_params.media.audio = {44100, 16, 2};
  // Pointer and length of a static array, so the parameters can be used again by a row long after
  // this function has returned.
  track_params.codec.config = {aac_lc_config, sizeof aac_lc_config};
  track = zmp4fms_open(writer.get(), &track_params);

  // These handles were not made through hold, so this is the first look at whether they exist. It
  // matters because a missing one could go unnoticed: zmp123d_decode, for example, answers
  // ZMP123D_BAD_HANDLE both to a null decoder and to null PCM, and the second row would pass for
  // the wrong reason. The casts give the list one common type.
  for (const void* handle :
       {static_cast<const void*>(mp3_decoder.get()), static_cast<const void*>(aac_decoder.get()),
        static_cast<const void*>(flac_decoder.get()), static_cast<const void*>(vorbis_decoder.get()),
        static_cast<const void*>(wma_decoder.get()), static_cast<const void*>(resizer.get()),
        static_cast<const void*>(song.get()), static_cast<const void*>(track)}) {
    EXPECT_NE(handle, nullptr);
  }
  zcmn_bsr_init(&bit_reader, buffer, sizeof buffer, nullptr);
  zcmn_bsw_init(&bit_writer, buffer, sizeof buffer, nullptr);
}

// One call with one argument under test. The table is plain data, so a new function of the
// interface needs only new rows and no change to the test below.
struct Row {
  const char* call;  // the function, and the argument that is null
  // A plain function pointer, so the lambdas cannot capture anything. What they need comes through
  // Handles or from the variables at namespace scope.
  int (*run)(Handles&);
  // Compared as int with whatever run returns: a library's code, a plain value such as 0 or 0xA5,
  // or one of the markers. Bit reads are cast to int first, so that a failed read can be written
  // as -1.
  int expected;
};

// The decoders' and the encoder's status records.
zcmn_dec_stat dec_stat;
// The FLAC and WMA decoders and the encoder have status types of their own; the MP3, AAC and
// Vorbis decoders share dec_stat. No row reads the contents.
zflacd_dec_stat flac_stat;
zwmad_dec_stat wma_stat;
zaace_stat encoder_stat;
// These two give a row something whose address it can pass, as the helpers in Handles return
// temporaries. A row assigns whichever it uses just before its call, so no descriptor from an
// earlier row is used by accident.
zcmn_pcm_buf pcm;
zcmn_bs_buf bits;

// Rows run from top to bottom on one set of handles, so reading rows move the shared readers
// forward. The constructor and four rows ask the MP3 reader for frames before its last seek row
// goes back to time 0; the two-second files leave ample room for that. Rows that end in nothing
// can fail only by crashing. The optional arguments show as ZXXX_OK-style success codes or
// made_one, the required ones as an error code, and a few calls answer with a plain value.
const Row rows[] = {
    // The readers
    // Its handle comes with every result but no memory.
    {"zwavd_create table", [](Handles&) { zwavd_info info; zwavd_delete(zwavd_create(nullptr, &info, fresh_error())); return error; }, ZWAVD_FILE_ERROR},
    {"zwavd_create info", [](Handles& h) { zwavd_delete(zwavd_create(h.wav_file.table(), nullptr, fresh_error())); return error; }, ZWAVD_OK},
    {"zwavd_create error", [](Handles& h) { zwavd_info info; return made_or(zwavd_create(h.wav_file.table(), &info, nullptr), zwavd_delete); }, made_one},
    {"zwavd_delete handle", [](Handles&) { zwavd_delete(nullptr); return nothing; }, nothing},
    {"zwavd_get_info handle", [](Handles&) { zwavd_info info; return zwavd_get_info(nullptr, &info); }, ZWAVD_END},
    {"zwavd_get_info info", [](Handles& h) { return zwavd_get_info(h.wav.get(), nullptr); }, ZWAVD_OK},
    {"zwavd_get_frm handle", [](Handles& h) { return zwavd_get_frm(nullptr, h.buffer, 64, &h.length, &h.time, &h.time); }, ZWAVD_END},
    {"zwavd_get_frm buffer", [](Handles& h) { return zwavd_get_frm(h.wav.get(), nullptr, 64, &h.length, &h.time, &h.time); }, ZWAVD_END},
    {"zwavd_get_frm length", [](Handles& h) { return zwavd_get_frm(h.wav.get(), h.buffer, 64, nullptr, &h.time, &h.time); }, ZWAVD_OK},
    {"zwavd_get_frm start", [](Handles& h) { return zwavd_get_frm(h.wav.get(), h.buffer, 64, &h.length, nullptr, &h.time); }, ZWAVD_OK},
    {"zwavd_get_frm end", [](Handles& h) { return zwavd_get_frm(h.wav.get(), h.buffer, 64, &h.length, &h.time, nullptr); }, ZWAVD_OK},
    {"zwavd_seek handle", [](Handles& h) { return zwavd_seek(nullptr, &h.time, &h.time); }, ZWAVD_END},
    {"zwavd_seek target", [](Handles& h) { return zwavd_seek(h.wav.get(), nullptr, &h.time); }, ZWAVD_END},
    {"zwavd_seek reached", [](Handles& h) { h.time = 0; return zwavd_seek(h.wav.get(), &h.time, nullptr); }, ZWAVD_OK},

    {"zmp123fd_create table", [](Handles& h) { zmp123fd_info info; return made_or(zmp123fd_create(nullptr, &h.no_hint, &info, fresh_error()), zmp123fd_delete); }, ZMP123FD_CANNOT_OPEN},
    {"zmp123fd_create duration_hint", [](Handles& h) { zmp123fd_info info; return made_or(zmp123fd_create(h.mp3_file.table(), nullptr, &info, fresh_error()), zmp123fd_delete); }, made_one},
    {"zmp123fd_create info", [](Handles& h) { return made_or(zmp123fd_create(h.mp3_file.table(), &h.no_hint, nullptr, fresh_error()), zmp123fd_delete); }, made_one},
    {"zmp123fd_create error", [](Handles& h) { zmp123fd_info info; return made_or(zmp123fd_create(h.mp3_file.table(), &h.no_hint, &info, nullptr), zmp123fd_delete); }, made_one},
    {"zmp123fd_delete reader", [](Handles&) { zmp123fd_delete(nullptr); return nothing; }, nothing},
    {"zmp123fd_get_frm reader", [](Handles& h) { return zmp123fd_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZMP123FD_BAD_HANDLE},
    {"zmp123fd_get_frm buffer", [](Handles& h) { return zmp123fd_get_frm(h.mp3.get(), nullptr, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZMP123FD_OK},
    {"zmp123fd_get_frm length", [](Handles& h) { return zmp123fd_get_frm(h.mp3.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time); }, ZMP123FD_OK},
    {"zmp123fd_get_frm start", [](Handles& h) { return zmp123fd_get_frm(h.mp3.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time); }, ZMP123FD_OK},
    {"zmp123fd_get_frm end", [](Handles& h) { return zmp123fd_get_frm(h.mp3.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr); }, ZMP123FD_OK},
    {"zmp123fd_seek reader", [](Handles& h) { return zmp123fd_seek(nullptr, &h.time, &h.time); }, ZMP123FD_BAD_HANDLE},
    {"zmp123fd_seek target", [](Handles& h) { return zmp123fd_seek(h.mp3.get(), nullptr, &h.time); }, ZMP123FD_BAD_HANDLE},
    {"zmp123fd_seek reached", [](Handles& h) { h.time = 0; return zmp123fd_seek(h.mp3.get(), &h.time, nullptr); }, ZMP123FD_OK},

    {"zaacfd_create table", [](Handles& h) { zaacfd_info info; return made_or(zaacfd_create(nullptr, &h.no_hint, &info, fresh_error()), zaacfd_delete); }, ZAACFD_CANNOT_OPEN},
    {"zaacfd_create duration_hint", [](Handles& h) { zaacfd_info info; return made_or(zaacfd_create(h.aac_file.table(), nullptr, &info, fresh_error()), zaacfd_delete); }, made_one},
    {"zaacfd_create info", [](Handles& h) { return made_or(zaacfd_create(h.aac_file.table(), &h.no_hint, nullptr, fresh_error()), zaacfd_delete); }, made_one},
    {"zaacfd_create error", [](Handles& h) { zaacfd_info info; return made_or(zaacfd_create(h.aac_file.table(), &h.no_hint, &info, nullptr), zaacfd_delete); }, made_one},
    {"zaacfd_delete reader", [](Handles&) { zaacfd_delete(nullptr); return nothing; }, nothing},
    {"zaacfd_get_frm reader", [](Handles& h) { return zaacfd_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZAACFD_BAD_ARGUMENT},
    {"zaacfd_get_frm buffer", [](Handles& h) { return zaacfd_get_frm(h.aac.get(), nullptr, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZAACFD_OK},
    {"zaacfd_get_frm length", [](Handles& h) { return zaacfd_get_frm(h.aac.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time); }, ZAACFD_OK},
    {"zaacfd_get_frm start", [](Handles& h) { return zaacfd_get_frm(h.aac.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time); }, ZAACFD_OK},
    {"zaacfd_get_frm end", [](Handles& h) { return zaacfd_get_frm(h.aac.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr); }, ZAACFD_OK},
    {"zaacfd_seek reader", [](Handles& h) { return zaacfd_seek(nullptr, &h.time, &h.time); }, ZAACFD_BAD_ARGUMENT},
    {"zaacfd_seek target", [](Handles& h) { return zaacfd_seek(h.aac.get(), nullptr, &h.time); }, ZAACFD_BAD_ARGUMENT},
    {"zaacfd_seek reached", [](Handles& h) { h.time = 0; return zaacfd_seek(h.aac.get(), &h.time, nullptr); }, ZAACFD_OK},
    {"zaacfd_get_fmt reader", [](Handles& h) { return zaacfd_get_fmt(nullptr, h.buffer, 2, &h.length); }, ZAACFD_BAD_ARGUMENT},
    {"zaacfd_get_fmt config", [](Handles& h) { return zaacfd_get_fmt(h.aac.get(), nullptr, 2, &h.length); }, ZAACFD_BAD_ARGUMENT},
    {"zaacfd_get_fmt length", [](Handles& h) { return zaacfd_get_fmt(h.aac.get(), h.buffer, 2, nullptr); }, ZAACFD_OK},

    {"zflacfd_create table", [](Handles& h) { zflacfd_info info; return made_or(zflacfd_create(nullptr, &h.no_hint, &info, fresh_error()), zflacfd_delete); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_create duration_hint", [](Handles& h) { zflacfd_info info; return made_or(zflacfd_create(h.flac_file.table(), nullptr, &info, fresh_error()), zflacfd_delete); }, made_one},
    {"zflacfd_create info", [](Handles& h) { return made_or(zflacfd_create(h.flac_file.table(), &h.no_hint, nullptr, fresh_error()), zflacfd_delete); }, made_one},
    {"zflacfd_create error", [](Handles& h) { zflacfd_info info; return made_or(zflacfd_create(h.flac_file.table(), &h.no_hint, &info, nullptr), zflacfd_delete); }, made_one},
    {"zflacfd_delete reader", [](Handles&) { zflacfd_delete(nullptr); return nothing; }, nothing},
    {"zflacfd_get_frm reader", [](Handles& h) { return zflacfd_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_get_frm buffer", [](Handles& h) { return zflacfd_get_frm(h.flac.get(), nullptr, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZFLACFD_OK},
    {"zflacfd_get_frm length", [](Handles& h) { return zflacfd_get_frm(h.flac.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time); }, ZFLACFD_OK},
    {"zflacfd_get_frm start", [](Handles& h) { return zflacfd_get_frm(h.flac.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time); }, ZFLACFD_OK},
    {"zflacfd_get_frm end", [](Handles& h) { return zflacfd_get_frm(h.flac.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr); }, ZFLACFD_OK},
    {"zflacfd_seek reader", [](Handles& h) { return zflacfd_seek(nullptr, &h.time, &h.time); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_seek target", [](Handles& h) { return zflacfd_seek(h.flac.get(), nullptr, &h.time); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_seek reached", [](Handles& h) { h.time = 0; return zflacfd_seek(h.flac.get(), &h.time, nullptr); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_set_stop reader", [](Handles&) { const zcmn_stop stop = {}; return zflacfd_set_stop(nullptr, &stop); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_set_stop stop", [](Handles& h) { return zflacfd_set_stop(h.flac.get(), nullptr); }, ZFLACFD_OK},
    {"zflacfd_get_info reader", [](Handles&) { zflacfd_info info; return zflacfd_get_info(nullptr, &info); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_get_info info", [](Handles& h) { return zflacfd_get_info(h.flac.get(), nullptr); }, ZFLACFD_OK},
    {"zflacfd_get_fmt reader", [](Handles& h) { return zflacfd_get_fmt(nullptr, h.buffer, &h.length); }, ZFLACFD_BAD_HANDLE},
    {"zflacfd_get_fmt header", [](Handles& h) { return zflacfd_get_fmt(h.flac.get(), nullptr, &h.length); }, ZFLACFD_OK},
    {"zflacfd_get_fmt size", [](Handles& h) { return zflacfd_get_fmt(h.flac.get(), h.buffer, nullptr); }, ZFLACFD_OK},

    {"zoggd_create table", [](Handles& h) { zoggd_file_info info; return made_or(zoggd_create(nullptr, &h.no_hint, &info, fresh_error()), zoggd_delete); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_create duration_hint", [](Handles& h) { zoggd_file_info info; return made_or(zoggd_create(h.ogg_file.table(), nullptr, &info, fresh_error()), zoggd_delete); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_create info", [](Handles& h) { return made_or(zoggd_create(h.ogg_file.table(), &h.no_hint, nullptr, fresh_error()), zoggd_delete); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_create error", [](Handles& h) { zoggd_file_info info; return made_or(zoggd_create(h.ogg_file.table(), &h.no_hint, &info, nullptr), zoggd_delete); }, made_one},
    {"zoggd_delete demuxer", [](Handles&) { zoggd_delete(nullptr); return nothing; }, nothing},
    {"zoggd_get_info demuxer", [](Handles&) { zoggd_file_info info; return zoggd_get_info(nullptr, &info); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_info info", [](Handles& h) { return zoggd_get_info(h.ogg.get(), nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_info_aud demuxer", [](Handles&) { zoggds_aud_info info; return zoggd_get_info_aud(nullptr, 0, &info); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_info_aud info", [](Handles& h) { return zoggd_get_info_aud(h.ogg.get(), 0, nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_info_vid demuxer", [](Handles& h) { zoggds_vid_info info; return zoggd_get_info_vid(nullptr, h.ogv_video, &info); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_info_vid info", [](Handles& h) { return zoggd_get_info_vid(h.ogv.get(), h.ogv_video, nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_format demuxer", [](Handles& h) { return zoggd_get_format(nullptr, 0, h.buffer, &h.length); }, ZOGGD_BAD_ARGUMENT},
    {"zoggd_get_format buffer", [](Handles& h) { return zoggd_get_format(h.ogg.get(), 0, nullptr, &h.length); }, ZOGGD_OK},
    {"zoggd_get_format size", [](Handles& h) { return zoggd_get_format(h.ogg.get(), 0, h.buffer, nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_open demuxer", [](Handles&) { return made_or(zoggds_open(nullptr, 0, fresh_error()), zoggds_close); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_open error", [](Handles& h) { return made_or(zoggds_open(h.ogg.get(), 0, nullptr), zoggds_close); }, made_one},
    {"zoggds_close stream", [](Handles&) { zoggds_close(nullptr); return nothing; }, nothing},
    {"zoggds_get_info_aud stream", [](Handles&) { zoggds_aud_info info; return zoggds_get_info_aud(nullptr, &info); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_info_aud info", [](Handles& h) { return zoggds_get_info_aud(h.ogv_sound.get(), nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_info_vid stream", [](Handles&) { zoggds_vid_info info; return zoggds_get_info_vid(nullptr, &info); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_info_vid info", [](Handles& h) { return zoggds_get_info_vid(h.ogv_picture.get(), nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_format stream", [](Handles& h) { return zoggds_get_format(nullptr, h.buffer, &h.length); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_format buffer", [](Handles& h) { return zoggds_get_format(h.ogv_sound.get(), nullptr, &h.length); }, ZOGGD_OK},
    {"zoggds_get_format size", [](Handles& h) { return zoggds_get_format(h.ogv_sound.get(), h.buffer, nullptr); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_frm stream", [](Handles& h) { return zoggds_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_frm buffer", [](Handles& h) { return zoggds_get_frm(h.ogv_sound.get(), nullptr, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZOGGD_OK},
    {"zoggds_get_frm length", [](Handles& h) { return zoggds_get_frm(h.ogv_sound.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_get_frm start", [](Handles& h) { return zoggds_get_frm(h.ogv_sound.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time); }, ZOGGD_OK},
    {"zoggds_get_frm end", [](Handles& h) { return zoggds_get_frm(h.ogv_sound.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr); }, ZOGGD_OK},
    {"zoggds_seek stream", [](Handles& h) { return zoggds_seek(nullptr, &h.time, &h.time, ZOGGD_SEEK_TIME); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_seek target", [](Handles& h) { return zoggds_seek(h.ogv_sound.get(), nullptr, &h.time, ZOGGD_SEEK_TIME); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_seek reached", [](Handles& h) { h.time = 0; return zoggds_seek(h.ogv_sound.get(), &h.time, nullptr, ZOGGD_SEEK_TIME); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_set_stop stream", [](Handles&) { const zcmn_stop stop = {}; return zoggds_set_stop(nullptr, &stop); }, ZOGGD_BAD_ARGUMENT},
    {"zoggds_set_stop stop", [](Handles& h) { return zoggds_set_stop(h.ogv_sound.get(), nullptr); }, ZOGGD_OK},

    {"zmp4fd_create table", [](Handles&) { zmp4fd_file_info info; return made_or(zmp4fd_create(nullptr, 0, &info, fresh_error()), zmp4fd_delete); }, ZMP4FD_FAILED},
    {"zmp4fd_create info", [](Handles& h) { return made_or(zmp4fd_create(h.mp4_file.table(), 0, nullptr, fresh_error()), zmp4fd_delete); }, ZMP4FD_FAILED},
    {"zmp4fd_create error", [](Handles& h) { zmp4fd_file_info info; return made_or(zmp4fd_create(h.mp4_file.table(), 0, &info, nullptr), zmp4fd_delete); }, made_one},
    {"zmp4fd_delete demuxer", [](Handles&) { zmp4fd_delete(nullptr); return nothing; }, nothing},
    {"zmp4fd_get_info_aud demuxer", [](Handles& h) { zmp4fds_aud_info info; return zmp4fd_get_info_aud(nullptr, h.mp4_audio, &info); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_aud info", [](Handles& h) { return zmp4fd_get_info_aud(h.mp4.get(), h.mp4_audio, nullptr); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_vid demuxer", [](Handles& h) { zmp4fds_vid_info info; return zmp4fd_get_info_vid(nullptr, h.mp4_video, &info); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_vid info", [](Handles& h) { return zmp4fd_get_info_vid(h.mp4.get(), h.mp4_video, nullptr); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_txt demuxer", [](Handles& h) { zmp4fds_txt_info info; return zmp4fd_get_info_txt(nullptr, h.mp4_audio, &info); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_txt info", [](Handles& h) { return zmp4fd_get_info_txt(h.mp4.get(), h.mp4_audio, nullptr); }, ZMP4FD_FAILED},
    {"zmp4fd_get_format demuxer", [](Handles& h) { return zmp4fd_get_format(nullptr, h.mp4_audio, h.buffer, &h.length); }, ZMP4FD_FAILED},
    {"zmp4fd_get_format buffer", [](Handles& h) { return zmp4fd_get_format(h.mp4.get(), h.mp4_audio, nullptr, &h.length); }, ZMP4FD_OK},
    {"zmp4fd_get_format length", [](Handles& h) { return zmp4fd_get_format(h.mp4.get(), h.mp4_audio, h.buffer, nullptr); }, ZMP4FD_FAILED},
    {"zmp4fd_get_idx_table demuxer", [](Handles& h) { int32_t needed; return zmp4fd_get_idx_table(nullptr, h.mp4_video, nullptr, 0, &needed, &h.length); }, ZMP4FD_FAILED},
    {"zmp4fd_get_idx_table entries", [](Handles& h) { int32_t needed; return zmp4fd_get_idx_table(h.mp4.get(), h.mp4_video, nullptr, sizeof h.buffer, &needed, &h.length); }, ZMP4FD_OK},
    {"zmp4fd_get_idx_table needed", [](Handles& h) { return zmp4fd_get_idx_table(h.mp4.get(), h.mp4_video, reinterpret_cast<zmp4fds_idx_entry*>(h.buffer), sizeof h.buffer, nullptr, &h.length); }, ZMP4FD_OK},
    {"zmp4fd_get_idx_table count", [](Handles& h) { int32_t needed; return zmp4fd_get_idx_table(h.mp4.get(), h.mp4_video, reinterpret_cast<zmp4fds_idx_entry*>(h.buffer), sizeof h.buffer, &needed, nullptr); }, ZMP4FD_OK},
    {"zmp4fd_get_udta demuxer", [](Handles& h) { int32_t length; return zmp4fd_get_udta(nullptr, h.buffer, &length); }, ZMP4FD_FAILED},
    {"zmp4fd_get_udta buffer", [](Handles& h) { int32_t length; return zmp4fd_get_udta(h.mp4.get(), nullptr, &length); }, ZMP4FD_OK},
    {"zmp4fd_get_udta length", [](Handles& h) { return zmp4fd_get_udta(h.mp4.get(), h.buffer, nullptr); }, ZMP4FD_OK},
    {"zmp4fd_is_zmrd demuxer", [](Handles& h) { return zmp4fd_is_zmrd(nullptr, &h.length); }, ZMP4FD_FAILED},
    {"zmp4fd_is_zmrd flag", [](Handles& h) { return zmp4fd_is_zmrd(h.mp4.get(), nullptr); }, ZMP4FD_OK},
    {"zmp4fd_get_info_xtag demuxer", [](Handles&) { uint32_t words[4]; return zmp4fd_get_info_xtag(nullptr, words); }, ZMP4FD_FAILED},
    {"zmp4fd_get_info_xtag words", [](Handles& h) { return zmp4fd_get_info_xtag(h.mp4.get(), nullptr); }, ZMP4FD_FAILED},
    {"zmp4fds_open demuxer", [](Handles& h) { return made_or(zmp4fds_open(nullptr, h.mp4_audio, fresh_error()), zmp4fds_close); }, untouched},
    {"zmp4fds_open error", [](Handles& h) { return made_or(zmp4fds_open(h.mp4.get(), h.mp4_audio, nullptr), zmp4fds_close); }, made_one},
    {"zmp4fds_close stream", [](Handles&) { zmp4fds_close(nullptr); return nothing; }, nothing},
    {"zmp4fds_get_info_aud stream", [](Handles&) { zmp4fds_aud_info info; return zmp4fds_get_info_aud(nullptr, &info); }, ZMP4FD_FAILED},
    {"zmp4fds_get_info_aud info", [](Handles& h) { return zmp4fds_get_info_aud(h.mp4_sound.get(), nullptr); }, ZMP4FD_FAILED},
    {"zmp4fds_get_info_vid stream", [](Handles&) { zmp4fds_vid_info info; return zmp4fds_get_info_vid(nullptr, &info); }, ZMP4FD_FAILED},
    {"zmp4fds_get_info_vid info", [](Handles& h) { return zmp4fds_get_info_vid(h.mp4_picture.get(), nullptr); }, ZMP4FD_FAILED},
    {"zmp4fds_get_info_txt stream", [](Handles&) { zmp4fds_txt_info info; return zmp4fds_get_info_txt(nullptr, &info); }, ZMP4FD_FAILED},
    {"zmp4fds_get_info_txt info", [](Handles& h) { return zmp4fds_get_info_txt(h.mp4_sound.get(), nullptr); }, ZMP4FD_FAILED},
    {"zmp4fds_get_format stream", [](Handles& h) { return zmp4fds_get_format(nullptr, h.buffer, &h.length); }, ZMP4FD_FAILED},
    {"zmp4fds_get_format buffer", [](Handles& h) { return zmp4fds_get_format(h.mp4_sound.get(), nullptr, &h.length); }, ZMP4FD_OK},
    {"zmp4fds_get_format length", [](Handles& h) { return zmp4fds_get_format(h.mp4_sound.get(), h.buffer, nullptr); }, ZMP4FD_FAILED},
    {"zmp4fds_get_idx_table stream", [](Handles& h) { int32_t needed; return zmp4fds_get_idx_table(nullptr, nullptr, 0, &needed, &h.length); }, ZMP4FD_FAILED},
    {"zmp4fds_get_idx_table entries", [](Handles& h) { int32_t needed; return zmp4fds_get_idx_table(h.mp4_picture.get(), nullptr, sizeof h.buffer, &needed, &h.length); }, ZMP4FD_OK},
    {"zmp4fds_get_idx_table needed", [](Handles& h) { return zmp4fds_get_idx_table(h.mp4_picture.get(), reinterpret_cast<zmp4fds_idx_entry*>(h.buffer), sizeof h.buffer, nullptr, &h.length); }, ZMP4FD_OK},
    {"zmp4fds_get_idx_table count", [](Handles& h) { int32_t needed; return zmp4fds_get_idx_table(h.mp4_picture.get(), reinterpret_cast<zmp4fds_idx_entry*>(h.buffer), sizeof h.buffer, &needed, nullptr); }, ZMP4FD_OK},
    {"zmp4fds_get_frm stream", [](Handles& h) { return zmp4fds_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time); }, ZMP4FD_FAILED},
    {"zmp4fds_get_frm buffer", [](Handles& h) { return zmp4fds_get_frm(h.mp4_sound.get(), nullptr, 0, &h.length, &h.time, &h.time); }, ZMP4FD_OK},
    {"zmp4fds_get_frm length", [](Handles& h) { return zmp4fds_get_frm(h.mp4_sound.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time); }, ZMP4FD_OK},
    {"zmp4fds_get_frm start", [](Handles& h) { return zmp4fds_get_frm(h.mp4_sound.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time); }, ZMP4FD_OK},
    {"zmp4fds_get_frm end", [](Handles& h) { return zmp4fds_get_frm(h.mp4_sound.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr); }, ZMP4FD_OK},
    {"zmp4fds_seek stream", [](Handles& h) { return zmp4fds_seek(nullptr, &h.time, &h.time, ZMP4FDS_SEEK_TIME); }, ZMP4FD_FAILED},
    {"zmp4fds_seek target", [](Handles& h) { return zmp4fds_seek(h.mp4_sound.get(), nullptr, &h.time, ZMP4FDS_SEEK_TIME); }, ZMP4FD_FAILED},
    {"zmp4fds_seek actual", [](Handles& h) { h.time = 0; return zmp4fds_seek(h.mp4_sound.get(), &h.time, nullptr, ZMP4FDS_SEEK_TIME); }, ZMP4FD_OK},

    {"zwmfd_create table", [](Handles&) { zwmfd_file_info info; return made_or(zwmfd_create(nullptr, nullptr, &info, fresh_error()), zwmfd_delete); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_create reserved", [](Handles& h) { zwmfd_file_info info; return made_or(zwmfd_create(h.wma_file.table(), nullptr, &info, fresh_error()), zwmfd_delete); }, made_one},
    {"zwmfd_create info", [](Handles& h) { return made_or(zwmfd_create(h.wma_file.table(), nullptr, nullptr, fresh_error()), zwmfd_delete); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_create error", [](Handles& h) { zwmfd_file_info info; return made_or(zwmfd_create(h.wma_file.table(), nullptr, &info, nullptr), zwmfd_delete); }, made_one},
    {"zwmfd_delete demuxer", [](Handles&) { zwmfd_delete(nullptr); return nothing; }, nothing},
    {"zwmfd_get_format demuxer", [](Handles& h) { return zwmfd_get_format(nullptr, 0, h.buffer, &h.length); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_format data", [](Handles& h) { return zwmfd_get_format(h.wma.get(), 0, nullptr, &h.length); }, ZWMF_OK},
    {"zwmfd_get_format size", [](Handles& h) { return zwmfd_get_format(h.wma.get(), 0, h.buffer, nullptr); }, ZWMF_OK},
    {"zwmfd_get_info_aud demuxer", [](Handles&) { zwmfds_aud_info info; return zwmfd_get_info_aud(nullptr, 0, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_info_aud info", [](Handles& h) { return zwmfd_get_info_aud(h.wma.get(), 0, nullptr); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_info_vid demuxer", [](Handles& h) { zwmfd_vid_info info; return zwmfd_get_info_vid(nullptr, h.wmv_video, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_info_vid info", [](Handles& h) { return zwmfd_get_info_vid(h.wmv.get(), h.wmv_video, nullptr); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_idx_table demuxer", [](Handles& h) { uint32_t count; return zwmfd_get_idx_table(nullptr, h.wmv_video, nullptr, 0, &h.length, &count); }, ZWMF_BAD_ARGUMENT},
    {"zwmfd_get_idx_table table", [](Handles& h) { uint32_t count; return zwmfd_get_idx_table(h.wmv_unopened.get(), h.wmv_video, nullptr, sizeof h.buffer, &h.length, &count); }, ZWMF_OK},
    {"zwmfd_get_idx_table bytes", [](Handles& h) { uint32_t count; return zwmfd_get_idx_table(h.wmv_unopened.get(), h.wmv_video, reinterpret_cast<zwmfd_idx_record*>(h.buffer), sizeof h.buffer, nullptr, &count); }, ZWMF_OK},
    {"zwmfd_get_idx_table count", [](Handles& h) { return zwmfd_get_idx_table(h.wmv_unopened.get(), h.wmv_video, reinterpret_cast<zwmfd_idx_record*>(h.buffer), sizeof h.buffer, &h.length, nullptr); }, ZWMF_OK},
    {"zwmfds_open demuxer", [](Handles&) { return made_or(zwmfds_open(nullptr, 0, fresh_error()), zwmfds_close); }, untouched},
    {"zwmfds_open error", [](Handles& h) { return made_or(zwmfds_open(h.wma.get(), 0, nullptr), zwmfds_close); }, made_one},
    {"zwmfds_close stream", [](Handles&) { zwmfds_close(nullptr); return nothing; }, nothing},
    {"zwmfds_get_format stream", [](Handles& h) { return zwmfds_get_format(nullptr, h.buffer, &h.length); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_format data", [](Handles& h) { return zwmfds_get_format(h.wmv_sound.get(), nullptr, &h.length); }, ZWMF_OK},
    {"zwmfds_get_format size", [](Handles& h) { return zwmfds_get_format(h.wmv_sound.get(), h.buffer, nullptr); }, ZWMF_OK},
    {"zwmfds_get_info_aud stream", [](Handles&) { zwmfds_aud_info info; return zwmfds_get_info_aud(nullptr, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_info_aud info", [](Handles& h) { return zwmfds_get_info_aud(h.wmv_sound.get(), nullptr); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_info_vid stream", [](Handles&) { zwmfd_vid_info info; return zwmfds_get_info_vid(nullptr, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_info_vid info", [](Handles& h) { return zwmfds_get_info_vid(h.wmv_picture.get(), nullptr); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_idx_table stream", [](Handles& h) { uint32_t count; return zwmfds_get_idx_table(nullptr, nullptr, 0, &h.length, &count); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_idx_table table", [](Handles& h) { uint32_t count; return zwmfds_get_idx_table(h.wmv_picture.get(), nullptr, sizeof h.buffer, &h.length, &count); }, ZWMF_OK},
    {"zwmfds_get_idx_table bytes", [](Handles& h) { uint32_t count; return zwmfds_get_idx_table(h.wmv_picture.get(), reinterpret_cast<zwmfd_idx_record*>(h.buffer), sizeof h.buffer, nullptr, &count); }, ZWMF_OK},
    {"zwmfds_get_idx_table count", [](Handles& h) { return zwmfds_get_idx_table(h.wmv_picture.get(), reinterpret_cast<zwmfd_idx_record*>(h.buffer), sizeof h.buffer, &h.length, nullptr); }, ZWMF_OK},
    {"zwmfds_get_frm stream", [](Handles& h) { zwmfds_sample_info info; return zwmfds_get_frm(nullptr, h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_frm buffer", [](Handles& h) { zwmfds_sample_info info; return zwmfds_get_frm(h.wmv_sound.get(), nullptr, sizeof h.buffer, &h.length, &h.time, &h.time, &info); }, ZWMF_OK},
    {"zwmfds_get_frm length", [](Handles& h) { zwmfds_sample_info info; return zwmfds_get_frm(h.wmv_sound.get(), h.buffer, sizeof h.buffer, nullptr, &h.time, &h.time, &info); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_get_frm start", [](Handles& h) { zwmfds_sample_info info; return zwmfds_get_frm(h.wmv_sound.get(), h.buffer, sizeof h.buffer, &h.length, nullptr, &h.time, &info); }, ZWMF_OK},
    {"zwmfds_get_frm end", [](Handles& h) { zwmfds_sample_info info; return zwmfds_get_frm(h.wmv_sound.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, nullptr, &info); }, ZWMF_OK},
    {"zwmfds_get_frm sample_info", [](Handles& h) { return zwmfds_get_frm(h.wmv_sound.get(), h.buffer, sizeof h.buffer, &h.length, &h.time, &h.time, nullptr); }, ZWMF_OK},
    {"zwmfds_seek stream", [](Handles& h) { return zwmfds_seek(nullptr, &h.time, &h.time, ZWMF_SEEK_TIME); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_seek target", [](Handles& h) { return zwmfds_seek(h.wmv_sound.get(), nullptr, &h.time, ZWMF_SEEK_TIME); }, ZWMF_BAD_ARGUMENT},
    {"zwmfds_seek reached", [](Handles& h) { h.time = 0; return zwmfds_seek(h.wmv_sound.get(), &h.time, nullptr, ZWMF_SEEK_TIME); }, ZWMF_BAD_ARGUMENT},
    {"zwmf_get_guid guid", [](Handles& h) { zwmf_get_guid(nullptr, h.buffer); return nothing; }, nothing},
    {"zwmf_get_guid bytes", [](Handles& h) { zwmf_get_guid(&h.guid, nullptr); return nothing; }, nothing},
    {"zwmf_cmp_guid a", [](Handles& h) { return zwmf_cmp_guid(nullptr, &h.guid); }, 0},
    {"zwmf_cmp_guid b", [](Handles& h) { return zwmf_cmp_guid(&h.guid, nullptr); }, 0},

    // The writer
    {"zmp4fm_create table", [](Handles& h) { return made_or(zmp4fm_create(nullptr, &h.writer_params, fresh_error()), zmp4fm_delete); }, ZMP4FM_FAILED},
    {"zmp4fm_create params", [](Handles&) { MemoryFile file; return made_or(zmp4fm_create(file.table(), nullptr, fresh_error()), zmp4fm_delete); }, ZMP4FM_FAILED},
    {"zmp4fm_create error", [](Handles& h) { MemoryFile file; return made_or(zmp4fm_create(file.table(), &h.writer_params, nullptr), zmp4fm_delete); }, made_one},
    {"zmp4fm_delete writer", [](Handles&) { zmp4fm_delete(nullptr); return nothing; }, nothing},
    {"zmp4fm_status writer", [](Handles&) { uint64_t size; return zmp4fm_status(nullptr, &size); }, ZMP4FM_BAD_HANDLE},
    {"zmp4fm_status size", [](Handles& h) { return zmp4fm_status(h.writer.get(), nullptr); }, ZMP4FM_BAD_HANDLE},
    {"zmp4fms_open writer", [](Handles& h) { return zmp4fms_open(nullptr, &h.track_params) ? made_one : ZMP4FM_FAILED; }, ZMP4FM_FAILED},
    {"zmp4fms_open params", [](Handles& h) { return zmp4fms_open(h.writer.get(), nullptr) ? made_one : ZMP4FM_FAILED; }, ZMP4FM_FAILED},
    {"zmp4fms_close track", [](Handles&) { zmp4fms_close(nullptr); return nothing; }, nothing},
    {"zmp4fms_put_frm track", [](Handles& h) { uint64_t time = 0; return zmp4fms_put_frm(nullptr, h.buffer, 100, &time, 1); }, ZMP4FM_BAD_HANDLE},
    {"zmp4fms_put_frm sample", [](Handles& h) { uint64_t time = 0; return zmp4fms_put_frm(h.track, nullptr, 100, &time, 1); }, ZMP4FM_FAILED},
    {"zmp4fms_put_frm time", [](Handles& h) { return zmp4fms_put_frm(h.track, h.buffer, 100, nullptr, 1); }, ZMP4FM_FAILED},

    // The decoders and the encoder
    {"zmp123d_create config", [](Handles&) { return made_or(zmp123d_create(nullptr, fresh_error()), zmp123d_delete); }, ZMP123D_UNSUPPORTED},
    {"zmp123d_create error", [](Handles& h) { return made_or(zmp123d_create(&h.mp3_config, nullptr), zmp123d_delete); }, made_one},
    {"zmp123d_delete decoder", [](Handles&) { zmp123d_delete(nullptr); return nothing; }, nothing},
    {"zmp123d_decode decoder", [](Handles& h) { bits = h.input(h.mp3_frame), pcm = h.pcm(); return zmp123d_decode(nullptr, &bits, &pcm, &dec_stat); }, ZMP123D_BAD_HANDLE},
    {"zmp123d_decode input", [](Handles& h) { pcm = h.pcm(); return zmp123d_decode(h.mp3_decoder.get(), nullptr, &pcm, &dec_stat); }, ZMP123D_BAD_FRAME},
    {"zmp123d_decode pcm", [](Handles& h) { bits = h.input(h.mp3_frame); return zmp123d_decode(h.mp3_decoder.get(), &bits, nullptr, &dec_stat); }, ZMP123D_BAD_HANDLE},
    {"zmp123d_decode status", [](Handles& h) { bits = h.input(h.mp3_frame), pcm = h.pcm(); return zmp123d_decode(h.mp3_decoder.get(), &bits, &pcm, nullptr); }, ZMP123D_BAD_HANDLE},
    {"zmp123d_reset decoder", [](Handles&) { return zmp123d_reset(nullptr); }, ZMP123D_BAD_HANDLE},

    {"zaacd_create config", [](Handles&) { return made_or(zaacd_create(nullptr, fresh_error()), zaacd_delete); }, ZAAC_UNSUPPORTED},
    {"zaacd_create error", [](Handles& h) { return made_or(zaacd_create(&h.aac_config, nullptr), zaacd_delete); }, made_one},
    {"zaacd_delete decoder", [](Handles&) { zaacd_delete(nullptr); return nothing; }, nothing},
    {"zaacd_check_stream config", [](Handles& h) { return zaacd_check_stream(nullptr, h.aac_lc_config, sizeof h.aac_lc_config); }, ZAAC_OK},
    {"zaacd_check_stream audio_specific_config", [](Handles& h) { return zaacd_check_stream(&h.aac_config, nullptr, sizeof h.aac_lc_config); }, ZAAC_MALFORMED},
    {"zaacd_decode decoder", [](Handles& h) { bits = h.input(h.aac_block), pcm = h.pcm(); return zaacd_decode(nullptr, &bits, &pcm, &dec_stat); }, ZAAC_BAD_STATE},
    {"zaacd_decode input", [](Handles& h) { pcm = h.pcm(); return zaacd_decode(h.aac_decoder.get(), nullptr, &pcm, &dec_stat); }, ZAAC_BAD_STATE},
    {"zaacd_decode pcm", [](Handles& h) { bits = h.input(h.aac_block); return zaacd_decode(h.aac_decoder.get(), &bits, nullptr, &dec_stat); }, ZAAC_BAD_STATE},
    {"zaacd_decode status", [](Handles& h) { bits = h.input(h.aac_block), pcm = h.pcm(); return zaacd_decode(h.aac_decoder.get(), &bits, &pcm, nullptr); }, ZAAC_BAD_STATE},
    {"zaacd_info decoder", [](Handles& h) { zaacd_stream_info info; bits = h.input(h.aac_block); return zaacd_info(nullptr, &bits, &info); }, ZAAC_BAD_STATE},
    {"zaacd_info input", [](Handles& h) { zaacd_stream_info info; return zaacd_info(h.aac_decoder.get(), nullptr, &info); }, ZAAC_BAD_STATE},
    {"zaacd_info info", [](Handles& h) { bits = h.input(h.aac_block); return zaacd_info(h.aac_decoder.get(), &bits, nullptr); }, ZAAC_BAD_STATE},
    {"zaacd_reset decoder", [](Handles&) { zaacd_reset(nullptr); return nothing; }, nothing},

    {"zflacd_create config", [](Handles&) { return made_or(zflacd_create(nullptr, fresh_error()), zflacd_delete); }, ZFLACD_UNSUPPORTED},
    {"zflacd_create error", [](Handles& h) { return made_or(zflacd_create(&h.flac_config, nullptr), zflacd_delete); }, made_one},
    {"zflacd_delete decoder", [](Handles&) { zflacd_delete(nullptr); return nothing; }, nothing},
    {"zflacd_decode decoder", [](Handles& h) { bits = h.input(h.flac_frame), pcm = h.pcm(); return zflacd_decode(nullptr, &bits, &pcm, &flac_stat); }, ZFLACD_BAD_HANDLE},
    {"zflacd_decode input", [](Handles& h) { pcm = h.pcm(); return zflacd_decode(h.flac_decoder.get(), nullptr, &pcm, &flac_stat); }, ZFLACD_INVALID},
    {"zflacd_decode pcm", [](Handles& h) { bits = h.input(h.flac_frame); return zflacd_decode(h.flac_decoder.get(), &bits, nullptr, &flac_stat); }, ZFLACD_OK},
    {"zflacd_decode status", [](Handles& h) { bits = h.input(h.flac_frame), pcm = h.pcm(); return zflacd_decode(h.flac_decoder.get(), &bits, &pcm, nullptr); }, ZFLACD_OK},
    {"zflacd_reset decoder", [](Handles&) { return zflacd_reset(nullptr); }, ZFLACD_OK},
    {"zflacd_info decoder", [](Handles& h) { zflacd_params params; bits = h.input(h.flac_frame); return zflacd_info(nullptr, &bits, &params); }, ZFLACD_OK},
    {"zflacd_info input", [](Handles& h) { zflacd_params params; return zflacd_info(h.flac_decoder.get(), nullptr, &params); }, ZFLACD_INVALID},
    {"zflacd_info params", [](Handles& h) { bits = h.input(h.flac_frame); return zflacd_info(h.flac_decoder.get(), &bits, nullptr); }, ZFLACD_INVALID},

    {"zvorbisd_create config", [](Handles&) { return made_or(zvorbisd_create(nullptr, fresh_error()), zvorbisd_delete); }, ZVORBISD_UNSUPPORTED},
    {"zvorbisd_create error", [](Handles& h) { return made_or(zvorbisd_create(&h.vorbis_config, nullptr), zvorbisd_delete); }, made_one},
    {"zvorbisd_delete decoder", [](Handles&) { zvorbisd_delete(nullptr); return nothing; }, nothing},
    {"zvorbisd_decode decoder", [](Handles& h) { bits = h.input(h.vorbis_packet), pcm = h.pcm(); return zvorbisd_decode(nullptr, &bits, &pcm, &dec_stat); }, ZVORBISD_BAD_HANDLE},
    {"zvorbisd_decode input", [](Handles& h) { pcm = h.pcm(); return zvorbisd_decode(h.vorbis_decoder.get(), nullptr, &pcm, &dec_stat); }, ZVORBISD_BAD_HANDLE},
    {"zvorbisd_decode pcm", [](Handles& h) { bits = h.input(h.vorbis_packet); return zvorbisd_decode(h.vorbis_decoder.get(), &bits, nullptr, &dec_stat); }, ZVORBISD_OK},
    {"zvorbisd_decode status", [](Handles& h) { bits = h.input(h.vorbis_packet), pcm = h.pcm(); return zvorbisd_decode(h.vorbis_decoder.get(), &bits, &pcm, nullptr); }, ZVORBISD_BAD_HANDLE},
    {"zvorbisd_reset decoder", [](Handles&) { zvorbisd_reset(nullptr); return nothing; }, nothing},

    {"zwmad_create descriptor", [](Handles&) { return made_or(zwmad_create(nullptr, fresh_error()), zwmad_delete); }, untouched},
    {"zwmad_create error", [](Handles& h) { return made_or(zwmad_create(&h.wma_descriptor, nullptr), zwmad_delete); }, made_one},
    {"zwmad_delete handle", [](Handles&) { zwmad_delete(nullptr); return nothing; }, nothing},
    {"zwmad_reset handle", [](Handles&) { return zwmad_reset(nullptr); }, ZWMAD_BAD_ARGUMENT},
    {"zwmad_decode handle", [](Handles& h) { bits = h.input(h.wma_payload), pcm = h.pcm(); return zwmad_decode(nullptr, &bits, &pcm, &wma_stat); }, ZWMAD_BAD_ARGUMENT},
    {"zwmad_decode input", [](Handles& h) { pcm = h.pcm(); return zwmad_decode(h.wma_decoder.get(), nullptr, &pcm, &wma_stat); }, ZWMAD_BAD_ARGUMENT},
    {"zwmad_decode output", [](Handles& h) { bits = h.input(h.wma_payload); return zwmad_decode(h.wma_decoder.get(), &bits, nullptr, &wma_stat); }, ZWMAD_BAD_ARGUMENT},
    {"zwmad_decode status", [](Handles& h) { bits = h.input(h.wma_payload), pcm = h.pcm(); return zwmad_decode(h.wma_decoder.get(), &bits, &pcm, nullptr); }, ZWMAD_BAD_ARGUMENT},

    {"zaace_create config", [](Handles&) { return made_or(zaace_create(nullptr, fresh_error()), zaace_delete); }, ZAACE_BAD_ARGUMENT},
    {"zaace_create error", [](Handles& h) { return made_or(zaace_create(&h.encoder_config, nullptr), zaace_delete); }, made_one},
    {"zaace_delete encoder", [](Handles&) { zaace_delete(nullptr); return nothing; }, nothing},
    {"zaace_encode encoder", [](Handles& h) { pcm = h.encoder_input(), bits = h.encoder_output(); return zaace_encode(nullptr, &pcm, &bits, &encoder_stat); }, ZAACE_BAD_ARGUMENT},
    {"zaace_encode pcm", [](Handles& h) { bits = h.encoder_output(); return zaace_encode(h.encoder.get(), nullptr, &bits, &encoder_stat); }, ZAACE_BAD_ARGUMENT},
    {"zaace_encode output", [](Handles& h) { pcm = h.encoder_input(); return zaace_encode(h.encoder.get(), &pcm, nullptr, &encoder_stat); }, ZAACE_BAD_ARGUMENT},
    {"zaace_encode status", [](Handles& h) { pcm = h.encoder_input(), bits = h.encoder_output(); return zaace_encode(h.encoder.get(), &pcm, &bits, nullptr); }, ZAACE_BAD_ARGUMENT},
    {"zaace_fq_norm exponent", [](Handles&) { return zaace_fq_norm(12345, nullptr); }, 0},

    // The engine
    {"vemo_init param", [](Handles&) { return made_or(vemo_init(nullptr, fresh_error()), release_song); }, VEMO_BAD_HANDLE},
    {"vemo_init error", [](Handles& h) { return made_or(vemo_init(&h.song_param, nullptr), release_song); }, made_one},
    {"vemo_open_mfal table", [](Handles& h) { return made_or(vemo_open_mfal(nullptr, &h.song_param, fresh_error()), release_song); }, VEMO_BAD_HANDLE},
    {"vemo_open_mfal param", [](Handles& h) { return made_or(vemo_open_mfal(h.wav_file.table(), nullptr, fresh_error()), release_song); }, VEMO_BAD_HANDLE},
    {"vemo_open_mfal error", [](Handles& h) { return made_or(vemo_open_mfal(h.wav_file.table(), &h.song_param, nullptr), release_song); }, made_one},
    {"vemo_is_extractable context", [](Handles&) { return vemo_is_extractable(nullptr); }, VEMO_BAD_HANDLE},
    {"vemo_extract context", [](Handles&) { return vemo_extract(nullptr); }, VEMO_BAD_HANDLE},
    {"vemo_get_stat context", [](Handles&) { return vemo_get_stat(nullptr); }, VEMO_BAD_HANDLE},
    {"vemo_get_info context", [](Handles&) { vemo_info info = {}; return vemo_get_info(nullptr, &info); }, VEMO_BAD_HANDLE},
    {"vemo_get_info info", [](Handles& h) { return vemo_get_info(h.song.get(), nullptr); }, 1},
    {"vemo_quit context", [](Handles&) { return vemo_quit(nullptr); }, VEMO_BAD_HANDLE},
    {"vemo_deinit context", [](Handles&) { return vemo_deinit(nullptr); }, VEMO_BAD_HANDLE},
    {"vemo_get_file_type table", [](Handles& h) { zcmn_mt type; void* file = h.wav_file.table()->open(h.wav_file.table(), ZCMN_MFAL_READ); const int result = vemo_get_file_type(nullptr, file, &type); h.wav_file.table()->close(file); return result; }, VEMO_BAD_HANDLE},
    {"vemo_get_file_type handle", [](Handles& h) { zcmn_mt type; return vemo_get_file_type(h.wav_file.table(), nullptr, &type); }, VEMO_BAD_HANDLE},
    {"vemo_get_file_type type", [](Handles& h) { void* file = h.wav_file.table()->open(h.wav_file.table(), ZCMN_MFAL_READ); const int result = vemo_get_file_type(h.wav_file.table(), file, nullptr); h.wav_file.table()->close(file); return result; }, VEMO_BAD_HANDLE},
    {"vemo_aac_get_hz reader", [](Handles& h) { return vemo_aac_get_hz(nullptr, h.aac_decoder.get()); }, -1},
    {"vemo_aac_get_hz decoder", [](Handles& h) { return vemo_aac_get_hz(h.aac.get(), nullptr); }, -1},
    {"vemo_mp4aac_get_hz stream", [](Handles& h) { return vemo_mp4aac_get_hz(nullptr, h.aac_decoder.get()); }, -1},
    {"vemo_mp4aac_get_hz decoder", [](Handles& h) { return vemo_mp4aac_get_hz(h.mp4_sound.get(), nullptr); }, -1},

    // The common layer
    {"zcmn_irsz_create config", [](Handles&) { return made_or(zcmn_irsz_create(nullptr, fresh_error()), zcmn_irsz_delete); }, ZCMN_IRSZ_BAD_ARGUMENT},
    {"zcmn_irsz_create error", [](Handles& h) { return made_or(zcmn_irsz_create(&h.resizer_config, nullptr), zcmn_irsz_delete); }, made_one},
    {"zcmn_irsz handle", [](Handles& h) { return zcmn_irsz(nullptr, h.buffer, 0, 4); }, ZCMN_IRSZ_BAD_ARGUMENT},
    {"zcmn_irsz source", [](Handles& h) { return zcmn_irsz(h.resizer.get(), nullptr, 0, 4); }, ZCMN_IRSZ_BAD_ARGUMENT},
    {"zcmn_irsz_delete handle", [](Handles&) { zcmn_irsz_delete(nullptr); return nothing; }, nothing},
    {"zcmn_mfal_init table", [](Handles&) { return zcmn_mfal_init(nullptr, "/nonexistent"); }, -1},
    {"zcmn_mfal_init path", [](Handles&) { zcmn_mfal table = {}; return zcmn_mfal_init(&table, nullptr); }, -1},
    {"zcmn_mfal_deinit table", [](Handles&) { zcmn_mfal_deinit(nullptr); return nothing; }, nothing},
    {"zcmn_is_vkeyfrm frame", [](Handles&) { return zcmn_is_vkeyfrm(ZCMN_MT_H264, nullptr, 64); }, 0},
    {"zcmn_mfree_align32 block", [](Handles&) { zcmn_mfree_align32(nullptr); return nothing; }, nothing},
    {"zcmn_mfree_fast_align32 block", [](Handles&) { zcmn_mfree_fast_align32(nullptr); return nothing; }, nothing},
    {"zcmn_blk_mcpy destination", [](Handles& h) { zcmn_blk_mcpy(nullptr, h.buffer, 8, 8, 8, 2); return nothing; }, nothing},
    {"zcmn_blk_mcpy source", [](Handles& h) { zcmn_blk_mcpy(h.buffer, nullptr, 8, 8, 8, 2); return nothing; }, nothing},
    {"zcmn_mset_x128 destination", [](Handles&) { zcmn_mset_x128(nullptr, 0, 128); return nothing; }, nothing},
    {"zcmn_mset_x64 destination", [](Handles&) { zcmn_mset_x64(nullptr, 0, 128); return nothing; }, nothing},
    {"zcmn_mset_x64a destination", [](Handles&) { zcmn_mset_x64a(nullptr, 0, 128); return nothing; }, nothing},
    {"zcmn_mset_x32 destination", [](Handles&) { zcmn_mset_x32(nullptr, 0, 128); return nothing; }, nothing},
    {"zcmn_mset_x32ax4 destination", [](Handles&) { zcmn_mset_x32ax4(nullptr, 0, 128); return nothing; }, nothing},
    {"zcmn_mclr_x64 destination", [](Handles&) { zcmn_mclr_x64(nullptr, 64); return nothing; }, nothing},
    {"zcmn_bsr_init reader", [](Handles& h) { zcmn_bsr_init(nullptr, h.buffer, 4, nullptr); return nothing; }, nothing},
    {"zcmn_bsr_init buffer", [](Handles&) { zcmn_bsr reader; zcmn_bsr_init(&reader, nullptr, 4, nullptr); return static_cast<int>(zcmn_bsr_read(&reader, 8)); }, -1},
    {"zcmn_bsr_init refill", [](Handles&) { const uint8_t byte = 0xA5; zcmn_bsr reader; zcmn_bsr_init(&reader, &byte, 1, nullptr); return static_cast<int>(zcmn_bsr_read(&reader, 8)); }, 0xA5},
    {"zcmn_bsr_flush reader", [](Handles&) { return zcmn_bsr_flush(nullptr, 4); }, -1},
    {"zcmn_bsr_read reader", [](Handles&) { return static_cast<int>(zcmn_bsr_read(nullptr, 8)); }, -1},
    {"zcmn_bsr_read1 reader", [](Handles&) { return static_cast<int>(zcmn_bsr_read1(nullptr)); }, -1},
    {"zcmn_bsr_skip reader", [](Handles&) { zcmn_bsr_skip(nullptr, 8); return nothing; }, nothing},
    {"zcmn_bsr_peek reader", [](Handles&) { return static_cast<int>(zcmn_bsr_peek(nullptr, 8)); }, 0},
    {"zcmn_bsr_skip_peek reader", [](Handles&) { return static_cast<int>(zcmn_bsr_skip_peek(nullptr, 1, 8)); }, 0},
    {"zcmn_bsr_skip_to_align8 reader", [](Handles&) { zcmn_bsr_skip_to_align8(nullptr); return nothing; }, nothing},
    {"zcmn_bsr_le_flush reader", [](Handles&) { return zcmn_bsr_le_flush(nullptr, 4); }, -1},
    {"zcmn_bsr_le_read reader", [](Handles&) { return static_cast<int>(zcmn_bsr_le_read(nullptr, 8)); }, -1},
    {"zcmn_bsr_le_skip reader", [](Handles&) { zcmn_bsr_le_skip(nullptr, 8); return nothing; }, nothing},
    {"zcmn_bsr_le_skip_to_align8 reader", [](Handles&) { zcmn_bsr_le_skip_to_align8(nullptr); return nothing; }, nothing},
    {"zcmn_bsw_init writer", [](Handles& h) { zcmn_bsw_init(nullptr, h.buffer, 4, nullptr); return nothing; }, nothing},
    {"zcmn_bsw_init buffer", [](Handles&) { zcmn_bsw writer; zcmn_bsw_init(&writer, nullptr, 4, nullptr); return zcmn_bsw_write(&writer, 1, 8); }, -1},
    {"zcmn_bsw_init on_byte", [](Handles&) { uint8_t byte = 0; zcmn_bsw writer; zcmn_bsw_init(&writer, &byte, 1, nullptr); return zcmn_bsw_write(&writer, 0xA5, 8) == 0 ? byte : -1; }, 0xA5},
    {"zcmn_bsw_write1 writer", [](Handles&) { return zcmn_bsw_write1(nullptr, 1); }, -1},
    {"zcmn_bsw_write writer", [](Handles&) { return zcmn_bsw_write(nullptr, 1, 8); }, -1},
    {"zmp123_muldd64 low", [](Handles&) { return zmp123_muldd64(1 << 30, 1 << 30, nullptr); }, 0},
    {"zmp123_mladd64 low", [](Handles&) { return zmp123_mladd64(1, 1 << 30, 1 << 30, nullptr); }, 0},
    {"zmp123_log_approx exponent", [](Handles&) { return zmp123_log_approx(1 << 30, nullptr); }, 0},
    {"zmp123_div shift", [](Handles&) { return zmp123_div(1 << 30, nullptr); }, 0},
};

TEST(Interface, EveryPointerArgumentTakesNull) {
  // Built once for all rows, since making it runs ffmpeg and an extraction. Its own checks report
  // under this test, so failures listed before the first row's name point to the set-up and not to
  // a null argument.
  Handles handles;
  // EXPECT lets the remaining rows run after a mismatch, and the name printed with it tells which
  // function and argument it was. The handles pass from row to row as the last call left them, so
  // a row that upsets one can show up as a failure in a later row.
  for (const Row& row : rows) EXPECT_EQ(row.run(handles), row.expected) << row.call;
}

}  // namespace
}  // namespace vemo::test
