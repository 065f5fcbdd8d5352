/*
 * Reads the channel-extension parameters of a run of tiles and attaches them to the tiles in the
 * ring. A tile with new parameters takes the next block of the pool, fills it through BlockReader
 * and claims the span of tiles around itself; any other tile shares the block of the one before.
 * Tiles must be handled in order, because ages, spans and predicted indexes all build on the
 * previous tile. Predictions also outlive a block, in the decoder's latest indexes and in the
 * global parameters.
 */
#include "wma/channel_ext/tile_params.h"

#include "wma/channel_ext/channel_ext.h"
#include "wma/channel_ext/param_codes.h"
#include "wma/pro/tile_header.h"

namespace vemo::wma::channel_ext {
namespace {

using pro::zwmadp_freqex_get1_of_nvals;

// Reads one block of parameters.
class BlockReader {
 public:
  BlockReader(pro::zwmadp_plus_state& plus, ParamBlock& block)
      : plus_(plus), globals_(plus.chex->globals), bits_(plus.bits), block_(block) {}

  Status read() {
    block_.is_between_tiles = bits_.flag();
    read_config();
    read_selections();
    // Checked before any band is read, since the band count is the index range for the arrays that
    // follow.
    if (band_count() > max_band_count(plus_) || globals_.scale_quant.levels == 0) {
      return bits_.fail(Status::not_allowed);
    }
    WMA_TRY(read_predictions());
    for (const uint32_t group : plus_.chex->speaker_groups.masks()) {
      // A group of one channel has no pair to rebuild, so the stream holds no bands for it.
      if (std::popcount(group) > 1) WMA_TRY(read_bands());
    }
    return Status::ok;
  }

 private:
  int band_count() const { return band_count_of(plus_.options.plus_mode, block_.config.index); }

  void read_config() {
    BandConfig& config = block_.config = globals_.config;
    config.choice = std::min(config.choice, band_count() - 1);
    if ((globals_.config_varies || globals_.choice_varies) && bits_.flag()) {
      // If both can vary, the first flag says that something changed, so a clear second flag can
      // only mean the choice and no third is read. Flags 1, 0 send the choice, 1, 1, 0 the
      // configuration, and 1, 1, 1 both.
      const bool has_config = globals_.config_varies && (!globals_.choice_varies || bits_.flag());
      const bool has_choice = globals_.choice_varies && (!has_config || bits_.flag());
      if (has_config) read_band_config(plus_.options.plus_mode, config, bits_);
      if (has_choice) config.choice = zwmadp_freqex_get1_of_nvals(band_count(), bits_);
      // A new configuration may have fewer bands than the choice allows for.
      config.choice = std::min(config.choice, band_count() - 1);
    }
    // The next block starts from these. A fixed choice is stored without the limit of this tile:
    // with choice 5, a tile of 4 bands uses 3, and a later tile of 8 bands uses 5 again.
    globals_.config = {config.index, config.two_configs,
                       globals_.choice_varies ? config.choice : globals_.config.choice};
  }

  void read_selections() {
    const int normalisation =
        globals_.normalisation == normalisation_per_tile ? !bits_.flag() : globals_.normalisation;
    block_.normalisation = static_cast<Normalisation>(normalisation);
    block_.reverb_delay =
        globals_.reverb_delay == reverb_delay_per_tile ? bits_.number(2) : globals_.reverb_delay;
    sum_coding_ = globals_.sum_coding;
    if (sum_coding_ == SumCoding::per_tile)
      sum_coding_ = static_cast<SumCoding>(zwmadp_freqex_get1_of_nvals(3, bits_));
    block_.gain_form = globals_.uses_gain_form;
  }

  // The codes run against the enum: 0 is from_tile, 1 is from_band and 2 is none.
  Prediction read_prediction() { return static_cast<Prediction>(2 - zwmadp_freqex_get1_of_nvals(3, bits_)); }

  Status read_predictions() {
    using enum Prediction;
    first_ = read_prediction();
    // The correlation is always predicted, so one bit is enough for it.
    second_ = block_.gain_form ? read_prediction() : bits_.flag() ? from_band : from_tile;
    angle_ = globals_.no_angles ? none : read_prediction();
    const bool looks_back = first_ == from_tile || second_ == from_tile || angle_ == from_tile;
    // After new global parameters there are no indexes of an earlier tile to build on, so the
    // first block may not refer to them. The exchange stands first so that the mark is cleared
    // even if nothing looks back.
    return std::exchange(globals_.are_new, false) && looks_back ? bits_.corrupt() : bits_.commit();
  }

  Status read_bands() {
    // What the lowest band is predicted from when it goes by band: index 0, except for the
    // correlation, which starts at its top index.
    BandIndexes below = {.second = block_.gain_form ? 0 : globals_.correlation_quant.top_index};
    for (int b = 0; b < band_count(); ++b) {
      BandIndexes& latest = plus_.chex->params.latest[b];
      const auto predict = [&](Prediction prediction, int BandIndexes::*index) {
        return prediction == Prediction::none ? 0
                                              : (prediction == Prediction::from_band ? below : latest).*index;
      };
      BandIndexes indexes = {predict(first_, &BandIndexes::first), predict(second_, &BandIndexes::second),
                             predict(angle_, &BandIndexes::angle)};
      const bool is_sum = sum_coding_ == SumCoding::per_band ? bits_.flag() : sum_coding_ == SumCoding::sum;
      block_.bands[b] = block_.gain_form ? read_gains(indexes) : read_powers(indexes);
      block_.bands[b].is_sum = is_sum;
      // Must succeed before the indexes are stored, so that a failed read leaves this band's
      // prediction as it was.
      WMA_TRY(bits_.commit());
      below = latest = indexes;
    }
    return Status::ok;
  }

  int read_scale(Prediction prediction, int previous) {
    const bool is_absolute = prediction == Prediction::none;
    return zwmadp_cx_dec_scale(is_absolute ? globals_.absolute_scales : globals_.predicted_scales, previous,
                               bits_);
  }

  // These two turn the predicted indexes into those that are sent.
  BandParams read_gains(BandIndexes& indexes) {
    indexes.first = read_scale(first_, indexes.first);
    indexes.second = read_scale(second_, indexes.second);
    // Without angles the prediction is none, so the index is already 0.
    if (!globals_.no_angles)
      indexes.angle = zwmadp_cx_dec_uniform(globals_.angle_quant, true, indexes.angle, bits_);
    return {gain_of(globals_.scale_quant, indexes.first), gain_of(globals_.scale_quant, indexes.second),
            globals_.angle_quant.value(indexes.angle)};
  }

  BandParams read_powers(BandIndexes& indexes) {
    const zwmadp_uniform_quant& correlation = globals_.correlation_quant;
    indexes.first = read_scale(first_, indexes.first);
    const int32_t ratio = power_ratio_of(globals_.scale_level_index, indexes.first);
    // One of the pair is silent.
    if (std::abs(indexes.first) == globals_.scale_quant.top_index) {
      // No correlation or angle is sent in this case. The values set here are still what the next
      // band and the next tile predict from.
      indexes = {indexes.first, correlation.top_index, 0};
      return {ratio, param_one, 0};
    }
    indexes.second = zwmadp_cx_dec_uniform(correlation, false, indexes.second, bits_);
    // With a correlation index of 0 no angle is in the stream, and reading one would put all later
    // bits out of step.
    const bool has_angle = indexes.second != 0 && !globals_.no_angles;
    indexes.angle = has_angle ? read_phase(globals_.angle_quant, indexes.angle, bits_) : 0;
    return {ratio, correlation.value(indexes.second), globals_.angle_quant.value(indexes.angle)};
  }

  pro::zwmadp_plus_state& plus_;
  GlobalParams& globals_;
  BitInput& bits_;
  ParamBlock& block_;
  SumCoding sum_coding_ = SumCoding::sum;
  Prediction first_ = Prediction::none;
  Prediction second_ = Prediction::none;
  Prediction angle_ = Prediction::none;
};

void reuse_params(zwmadp_recon_proc& ring, zwmadp_chex_tile& tile) {
  const zwmadp_chex_tile* previous = zwmadp_chex_prv_tile(ring, tile);
  tile.age = 1;
  if (!previous) return;
  tile.age += previous->age;
  tile.code_anchor.set(previous->code_anchor.get());
  // The span of the previous block can reach past the tiles that were in the ring when it was
  // claimed. Those that arrive later take their block here, one at a time.
  if (ring.span_pending > 0 && !tile.recon_anchor.get()) {
    tile.recon_anchor.set(previous->recon_anchor.get());
    --ring.span_pending;
  }
}

// Parameters lie at the centre of their span, which starts where that of the previous ones ends.
Status claim_span(zwmadp_recon_proc& ring, zwmadp_chex_tile& centre) {
  ParamBlock* block = centre.code_anchor.get();
  const int reach = centre.seq - ring.span_start;
  // One past the last tile of the span. With a start of 4 and the centre at 6, the span is tiles 4
  // to 8 and the end is 9. If the parameters hold at the start of tile 6, it is tiles 4 to 7 and
  // the end is 8.
  const int end = centre.seq + reach + !block->is_between_tiles;
  if (reach < 0) return report_corruption();
  zwmadp_chex_tile* tile = &centre;
  // Stops early if the ring no longer holds the start of the span.
  while (tile->seq > ring.span_start && zwmadp_chex_prv_tile(ring, *tile))
    tile = zwmadp_chex_prv_tile(ring, *tile);
  for (; tile && tile->seq < end; tile = zwmadp_chex_next_tile(ring, *tile)) {
    if (tile != &centre && tile->recon_anchor.get())
      return report_corruption("encountered a bit stream corruption!\n");
    tile->recon_anchor.set(block);
  }
  // With end 9 and next_seq 7, two tiles are left for reuse_params to fill.
  ring.span_pending = std::max(end - ring.next_seq, 0);
  ring.span_start = end;
  return Status::ok;
}

Status read_new_params(pro::zwmadp_plus_state& plus, zwmadp_chex_tile& tile) {
  ParamDecoder& params = plus.chex->params;
  ParamBlock& block = params.pool[params.next_block];
  // The pool is used in rotation, so a block that tiles still refer to must not be overwritten. A
  // tile that already has a block for rebuilding lies in another span and cannot be the centre of
  // a new one.
  if (block.references > 0 || tile.recon_anchor.get()) return report_corruption();
  params.next_block = (params.next_block + 1) % static_cast<int>(params.pool.size());
  // Both references are taken before reading, which marks the block as in use from here on.
  tile.code_anchor.set(&block);
  tile.recon_anchor.set(&block);
  tile.age = 1;
  WMA_TRY(BlockReader(plus, block).read());
  return claim_span(plus.chex->ring, tile);
}

}  // namespace

Status zwmadp_plus_dec_cx(pro::zwmadp_plus_state& plus, bool& nothing_coded) {
  zwmadp_recon_proc& ring = plus.chex->ring;
  if (!plus.tile.chex_coded || ring.params.count == 0) return Status::ok;
  // Leaders are chosen here only when the tile has no frequency extension of its own.
  if (!plus.tile.fex_coded && !plus.tile.recon_fex_coded) WMA_TRY(zwmadp_chex_tile_init(plus));
  if (!plus.has_bits()) return Status::ok;
  // The flag says whether parameters follow. It is not read if the last element was already
  // channel extension.
  if (plus.tile.last_element != pro::PlusElement::channel_ext && !plus.bits.flag()) return plus.bits.commit();

  for (zwmadp_chex_tile& tile : tiles_of(ring, ring.params)) {
    tile.has_new_params = plus.bits.flag();
    WMA_TRY(plus.bits.commit());
    if (tile.has_new_params) {
      WMA_TRY(read_new_params(plus, tile));
    } else {
      reuse_params(ring, tile);
    }
    tile.set(TileStatus::code);
  }
  // Reached only after every tile has its parameters; the early returns leave the caller's value
  // alone.
  nothing_coded = false;
  return Status::ok;
}

}  // namespace vemo::wma::channel_ext
