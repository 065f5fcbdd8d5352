// What can be checked of real streams without their codes: the headers of version 1.
#include <set>

#include "wma/decoder.h"
#include "wma/frequency_ext/tile_params.h"
#include "wma/pro/coefficients.h"
#include "wma/pro/plus_layers.h"
#include "wma/pro/writer.h"

namespace vemo::test {
namespace {

using namespace wma;

// Reads a stream's subframes as far as the header of the extension, and leaves them silent.
class HeaderSurvey final : public SubframeDecoder {
 public:
  // The options depend on the stream parameters and the decoded layout, so the audio object must
  // belong to a decoder that is already created.
  explicit HeaderSurvey(zwmad_audio_obj& audio)
      : audio_(audio), core_{audio}, plus_{audio, core_, stand_in_tables()} {
    EXPECT_EQ(pro::zwmadp_init_plus_params(audio.stream.adv_opts, audio.decoded_layout, plus_.options),
              Status::ok);
    EXPECT_EQ(layers_.zwmadp_init_plus_alloc(), Status::ok);
    pro::zwmadp_init_bark_resample_matrix(audio.stream, core_.header.bark_resample);
  }

  void begin_frame() override { layers_.begin_frame(); }

  // The index of -1 makes the next decode_subframe read the header first, with its progress
  // cleared.
  void begin_subframe() override {
    core_.header.progress = {};
    core_.coded_end = 0;
    list_index_ = -1;
  }

  Status decode_subframe(BitInput& bits) override {
    if (list_index_ < 0) WMA_TRY(zwmad_vld_hdr_sfrm(audio_, core_.header, bits));
    // An early return through WMA_TRY leaves list_index_ where it was, so a later call goes on
    // with the same channel and does not read the header again. A first pass starts at 0.
    for (list_index_ = std::max(list_index_, 0); list_index_ < audio_.subframe.coded_ch_count;
         ++list_index_) {
      const int c = audio_.subframe.coded_ch[list_index_];
      if (!audio_.ch_info[c].coded) continue;
      WMA_TRY(zwmadp_inv_rlc_coef_v3_ch(plus_, reader_, c, bits));
      core_.coded_end = std::max(core_.coded_end, core_.spectra[c].coded_end);
      // The run-level state belongs to one channel's coefficients and must be reset before the
      // next channel is read.
      zwmadp_reset_run_level_state(reader_, audio_.subframe.size);
    }
    // The coefficients were read only to reach the bits behind them; zeroing them keeps the
    // subframe silent.
    for (const int c : audio_.subframe.channels())
      std::fill_n(audio_.ch_info[c].coef, audio_.subframe.size, 0);
    WMA_TRY(layers_.after_header());
    return plus_.has_bits() ? survey_field() : Status::ok;
  }

  int fields = 0;
  std::set<int> cutoffs;
  std::set<int> band_counts;

 private:
  // Reads the parameters of one extension field and adds them to the totals. The tile covers the
  // coded channels and the channels they depend on, so the dependency masks must be set before it
  // is built. The sets keep distinct values only, which lets the test see whether the cutoff ever
  // changes.
  Status survey_field() {
    EXPECT_EQ(plus_.bits.number(2), 1) << "the two bits that announce the extension";
    uint32_t channels = 0;
    for (const int c : audio_.subframe.channels()) {
      zwmadp_set_ch_dep_mask(plus_.masks, c);
      if (audio_.ch_info[c].coded) channels |= plus_.masks.dependencies[c].channels;
    }
    frequency_ext::Tile tile(plus_, channels, audio_.subframe.size);
    WMA_TRY(zwmadp_freqex_dec_v1_params(tile));
    ++fields;
    cutoffs.insert(plus_.fex->v1.cutoff_freq);
    for (const auto& channel : tile.channel_settings()) band_counts.insert(channel.shape.num_bands);
    return Status::ok;
  }

  zwmad_audio_obj& audio_;
  // Members are built in the order of declaration: plus_ takes core_, and layers_ takes plus_, so
  // this order must stay.
  pro::Core core_;
  pro::zwmadp_plus_state plus_;
  pro::PlusLayers layers_{plus_};
  pro::CoefficientReader reader_;
  int list_index_ = 0;  // negative in the header
};

TEST(FrequencyExtension, ReadsTheHeadersOfRealStreams) {
  REQUIRE_VECTORS();
  const struct {
    const char* name;
    int fields;
    int cutoff;
    int most_bands;
  } files[] = {{"48k", 33, 16128, 6}, {"5s", 158, 20077, 14}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const WmaStream stream =
        read_wma(vector_path("wmapro/pro-44k-stereo-16bit-plus1-" + std::string(file.name) + ".wma"));
    const WmaDecoder decoder(zwmad_create(&stream.descriptor, nullptr));
    auto owned = make_owned<HeaderSurvey>(decoder->dec_obj->audio);
    // The reference is taken before the move. It stays valid afterwards because the move hands
    // over ownership and leaves the object in place, and the decoder keeps it to the end of the
    // loop body.
    const HeaderSurvey& survey = *owned;
    decoder->dec_obj->subframes = std::move(owned);

    EXPECT_EQ(decode_wma(decoder.get(), stream.payloads).log, "");
    // This must hold before the sets are read, since begin and rbegin of an empty set cannot be
    // dereferenced.
    ASSERT_EQ(survey.fields, file.fields);
    EXPECT_EQ(survey.cutoffs, std::set{file.cutoff});
    // The set is sorted, so its first element is the smallest band count and its last the largest.
    EXPECT_EQ(*survey.band_counts.begin(), 2);
    EXPECT_EQ(*survey.band_counts.rbegin(), file.most_bands);
  }
}

}  // namespace
}  // namespace vemo::test
