// The encoder's handle, and the way of one frame through it.
#include <algorithm>

#include "aac/encoder/block_switching.h"
#include "aac/encoder/block_writer.h"
#include "aac/encoder/rate_loop.h"
#include "aac/encoder/transform.h"
#include "common/bytes.h"
#include "common/handle.h"
#include "common/memory.h"
#include "vemo/aac_encoder.h"

using namespace vemo;
using namespace vemo::aac;
using namespace vemo::aac::encoder;

// What the encoder keeps between frames. histories and channels hold one element per channel,
// allocated in prepare, and the loops take the channel count from their sizes. spectrum is
// scratch: it passes from zaace_tf to zaace_fq within one channel's turn and is then reused.
struct zaace_ctx : Handle<magic_word("AACE")> {
  zcmn_bsw writer{};
  Passband passband{};
  BlockSwitch block_switch{};
  RateControl rate_control;
  alignas(32) Lines spectrum{};  // of the channel at hand
  AlignedBuffer<History> histories;
  AlignedBuffer<CodedChannel> channels;
};

namespace {

// The public limits are constants of their own; the build stops if they drift from the codec's.
static_assert(ZAACE_FRAME_SAMPLES == frame_length && 8 * ZAACE_MAX_BYTES_PER_CHANNEL == max_bits_per_channel);

// Must pass before prepare divides by the channel count and the sample rate. A negative rate
// becomes a huge unsigned number and matches no entry.
bool is_offered(const zaace_cfg& config) {
  return config.bit_rate > 0 && config.bit_rate <= ZAACE_MAX_BIT_RATE && config.channels >= 1 &&
         config.channels <= max_channels &&
         std::ranges::count(sample_rates, static_cast<uint32_t>(config.sample_rate)) > 0;
}

int prepare(zaace_ctx& encoder, const zaace_cfg& config) {
  if (!is_offered(config)) return ZAACE_BAD_ARGUMENT;
  const int asked_kilobits = config.bit_rate / (1000 * config.channels);  // per channel, as is the next
  // What full blocks of max_bits_per_channel carry at this sample rate. A request above it lowers
  // the bit rate, while bandwidth_for still gets the rate that was asked for.
  const int most_kilobits = max_bits_per_channel / frame_length * config.sample_rate / 1000;
  const int bit_rate =
      asked_kilobits <= most_kilobits ? config.bit_rate : 1000 * most_kilobits * config.channels;
  encoder.passband = {zaacd_rate_to_sfi(config.sample_rate), bandwidth_for(asked_kilobits)};
  // The reservoir takes the bits per frame of all channels together: 128,000 bit/s at 44,100 Hz
  // gives 128,000 x 1,024 / 44,100 = 2,972, rounded down.
  encoder.rate_control = {
      .reservoir = Reservoir(bit_rate * frame_length / config.sample_rate, config.channels),
      .channel_kilobits = std::min(asked_kilobits, most_kilobits)};
  const bool has_memory =
      encoder.histories.allocate(config.channels) && encoder.channels.allocate(config.channels);
  return has_memory ? ZAACE_OK : ZAACE_NO_MEMORY;
}

// Moves each history one frame towards its start, then overwrites its last third. The input is
// interleaved, so the channels form the inner loop; two channels take 4,096 bytes.
void take_samples(std::span<History> histories, const uint8_t* pcm) {
  for (History& history : histories) std::shift_left(history.begin(), history.end(), frame_length);
  for (int i = 2 * frame_length; i < 3 * frame_length; ++i) {
    for (History& history : histories) {
      history[i] = static_cast<int16_t>(load_le<uint16_t>(pcm));
      pcm += sizeof(int16_t);
    }
  }
}

}  // namespace

// Each outcome leaves through finish_create with its result code, a null config with an empty
// owner.
zaace_ctx* zaace_create(const zaace_cfg* config, int32_t* error) {
  if (!config) return finish_create(AlignedOwned<zaace_ctx>(), ZAACE_BAD_ARGUMENT, error);
  AlignedOwned<zaace_ctx> encoder = make_aligned<zaace_ctx>();
  const int result = encoder ? prepare(*encoder, *config) : ZAACE_NO_MEMORY;
  return finish_create(std::move(encoder), result, error);
}

void zaace_delete(zaace_ctx* encoder) { delete_handle<AlignedHeap>(encoder); }

// The order matters: the block switch looks at samples that take_samples has just stored, and its
// one sequence must be known before any channel is transformed.
int zaace_encode(zaace_ctx* encoder, const zcmn_pcm_buf* pcm, const zcmn_bs_buf* output, zaace_stat* status) {
  if (!is_valid(encoder) || !pcm || !output || !status) return ZAACE_BAD_ARGUMENT;
  take_samples(encoder->histories.span(), static_cast<const uint8_t*>(pcm->data[0]));
  const WindowSequence sequence = zaace_blksw(encoder->block_switch, encoder->histories.span());
  for (size_t channel = 0; channel < encoder->channels.size(); ++channel) {
    CodedChannel& coded = encoder->channels[channel];
    zaace_tf(encoder->histories[channel], sequence, encoder->passband, encoder->spectrum, coded);
    zaace_fq(encoder->rate_control, static_cast<int>(channel), encoder->spectrum, coded);
  }

  // The cap is the largest block that can be asked for, and it keeps the cast to int32_t in range.
  const uint32_t capacity = std::min<uint32_t>(output->count, max_channels * ZAACE_MAX_BYTES_PER_CHANNEL);
  zcmn_bsw_init(&encoder->writer, output->data, static_cast<int32_t>(capacity), nullptr);
  const uint32_t bytes = zaace_vlc(&encoder->writer, encoder->channels.span()) / 8;
  // zaace_vlc counts bits even when the writer is full, so a block that was too large shows here.
  // status then stays as it was, though the histories have already moved on.
  if (bytes > capacity) return ZAACE_BAD_ARGUMENT;
  *status = {.has_block = 1, .bytes_written = bytes, .frame_count = status->frame_count + 1};
  return ZAACE_OK;
}
