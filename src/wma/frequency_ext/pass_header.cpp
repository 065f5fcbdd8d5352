// Which tiles of a pass take frequency extension, and with which global parameters.
#include <bitset>

#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/frequency_ext.h"
#include "wma/frequency_ext/pass_tiles.h"

namespace vemo::wma::frequency_ext {
namespace {

using channel_ext::TileStatus;
using channel_ext::zwmadp_chex_tile;

// Bit t for tile t of the pass.
using TileSet = std::bitset<max_pass_tiles>;

// The first four values are the two-bit codes of the stream, so their order must not change. The
// last has no such code and is chosen by a separate flag.
enum class Choice : uint8_t { no_tile, every_tile, run, listed, as_subframes };

// Reads the header of a pass into with_fex and with_code_bs, and its parameters into the tile. One
// of read_v2 and read_v3 is called, once, as the list length is remembered between the steps.
class HeaderReader {
 public:
  explicit HeaderReader(Tile& tile)
      : tile_(tile),
        plus_(tile.plus),
        bits_(tile.bits),
        count_(plus_.chex->ring.fex.count),
        is_last_element_(plus_.tile.last_element == pro::PlusElement::recon_fex),
        follows_reset_(plus_.fresh_start_seen && plus_.tile_restart) {}

  Status read_v2() {
    const Choice choice = !bits_.flag()      ? Choice::as_subframes
                          : is_last_element_ ? static_cast<Choice>(1 + read_one_of_three(bits_))
                                             : static_cast<Choice>(bits_.number(2));
    // The list has one flag for each tile, and after a reset the ring's count cannot tell how many
    // were written. Version 2 sends no length, so the reading ends here with no tile chosen.
    if (choice == Choice::listed && follows_reset_) return bits_.commit();
    with_fex = read_choice(choice, count_);
    // At a fresh start the parameters are read even if no tile was chosen, since a choice taken
    // from the subframes rests on the ring's own flags.
    const bool has_params = with_fex.any() || (plus_.fresh_start_seen && choice != Choice::no_tile);
    if (has_params) WMA_TRY(read_params_v2());
    return bits_.commit();
  }

  Status read_v3(bool& is_pending) {
    // The flag is read only if this is not the last element. Without a pending header both sets
    // stay empty, and the caller reports that nothing was coded.
    is_pending = is_last_element_ || bits_.flag();
    if (!is_pending) return bits_.commit();
    const Choice choice = bits_.flag() ? static_cast<Choice>(bits_.number(2)) : Choice::as_subframes;
    if (choice == Choice::listed) WMA_TRY(read_list_length(corruption_text));
    with_fex = read_choice(choice, list_length_.value_or(count_));
    const bool code_bs_coded = bits_.flag();
    if (code_bs_coded) WMA_TRY(read_code_bs());
    if (with_fex.any() || code_bs_coded) WMA_TRY(read_params_v3(code_bs_coded));
    return bits_.commit();
  }

  TileSet with_fex;
  TileSet with_code_bs;

 private:
  // Sets the lowest `count` bits: 3 gives tiles 0, 1 and 2.
  static TileSet first_tiles(int count) { return ~(~TileSet() << count); }

  TileSet read_choice(Choice choice, int list_length) {
    TileSet set;
    if (choice == Choice::every_tile) {
      set = ~set;
    } else if (choice == Choice::run) {
      const bool is_leading = bits_.flag();
      // The run has at least one tile, hence the 1 added. With four tiles, a code of 1 means tiles
      // 0 and 1 when leading, and otherwise the complement, tiles 2 and 3.
      set = first_tiles(bits_.number(ceil_log2(plus_.chex->tiling.split_count)) + 1);
      if (!is_leading) set = ~set;
    } else if (choice == Choice::listed) {
      for (int t = 0; t < list_length; ++t) set[t] = bits_.flag();
    } else if (choice == Choice::as_subframes) {
      channel_ext::zwmadp_recon_proc& ring = plus_.chex->ring;
      for (int t = 0; t < count_; ++t) set[t] = !tile_at(ring, ring.fex.cursor, t).no_fex;
    }
    // The complements above and a list longer than the ring's count may set bits beyond the pass;
    // they are dropped here.
    return set & first_tiles(count_);
  }

  // A frame at which decoding can begin tells it, because the ring is not yet what it would have been.
  Status read_list_length(const char* complaint) {
    // Read at most once: if the list of with_fex has brought the length, that of with_code_bs uses
    // it again. A length other than the ring's count is corruption, except after a reset.
    if (!plus_.tile.is_coded || list_length_) return Status::ok;
    list_length_ = bits_.number(ceil_log2(plus_.chex->tiling.split_limit)) + 1;
    return list_length_ == count_ || follows_reset_ ? Status::ok : bits_.corrupt(complaint);
  }

  // Code 0 stands for every tile and 1 for the tiles in with_fex, which must have been read
  // before; 2 and 3 keep their meaning as a Choice.
  Status read_code_bs() {
    constexpr int as_extension = 1;
    const int code = bits_.number(2);
    const Choice choice = code == 0 ? Choice::every_tile : static_cast<Choice>(code);
    if (choice == Choice::listed) WMA_TRY(read_list_length("encountered bit stream corruption!\n"));
    with_code_bs = code == as_extension ? with_fex : read_choice(choice, list_length_.value_or(count_));
    return Status::ok;
  }

  Status check_band_count() {
    const bool fits = tile_.params.shape.num_bands + tile_.params.recon_bands <= tile_.fex.max_bands;
    return fits ? Status::ok : bits_.corrupt();
  }

  Status read_params_v2() {
    zwmadp_fex_gparams& params = tile_.params;
    const ParamGroups groups = bits_.flag() ? zwmadp_freqex_dec_group_flags(bits_) : ParamGroups();
    WMA_TRY(zwmadp_freqex_dec_recon_global_param(params, groups, bits_));
    WMA_TRY(check_band_count());
    // If the frequency group was not sent, the start may still move from its present value by 125,
    // 250, 500 or 1000 either way: from 4000, code 2 with a minus gives 3500.
    if (!groups.frequency && bits_.flag()) {
      const int start = saturating_add(params.start_freq, with_sign(125 << bits_.number(2), bits_));
      if (start < 0) return bits_.corrupt();
      params.start_freq = start;
    }
    tile_.settings.shared_params = tile_.channel_count() > 1 && bits_.flag();
    return Status::ok;
  }

  Status read_params_v3(bool code_bs_coded) {
    constexpr Selector selectors[] = {Selector::frame_update, Selector::both_masks, Selector::all};
    const Selector selector = selectors[read_one_of_three(bits_)];
    WMA_TRY(zwmadp_freqex_dec_global_param_v3(tile_.params, selector, bits_, code_bs_coded));
    // This selector takes a second read, for the parameters of a frame update, and both must be
    // done before the bands are counted.
    if (selector == Selector::both_masks)
      WMA_TRY(zwmadp_freqex_dec_global_param_v3(tile_.params, Selector::frame_update, bits_, code_bs_coded));
    tile_.settings.shared_params = tile_.params.param_e;
    return check_band_count();
  }

  Tile& tile_;
  pro::zwmadp_plus_state& plus_;
  BitInput& bits_;
  int count_;
  bool is_last_element_;
  bool follows_reset_;
  std::optional<int> list_length_;
};

// Takes the channels of the next tile of the ring, without the low-frequency one. The mask may end
// up empty, and then the caller reads no header.
Status choose_channels(pro::zwmadp_plus_state& plus) {
  channel_ext::zwmadp_recon_proc& ring = plus.chex->ring;
  uint32_t chosen = tile_at(ring, ring.fex.cursor).channel_mask;
  if (const int lfe = lfe_channel(plus.audio.stream.channel_mask); lfe >= 0) chosen &= ~(1U << lfe);
  plus.chex->fex_channels = {chosen, std::popcount(chosen), chosen != 0};
  WMA_TRY(channel_ext::zwmadp_chex_tile_init(plus));
  plus.fex->pass.channels = plus.chex->fex_channels.coded;
  return Status::ok;
}

void start_pass(pro::zwmadp_plus_state& plus, TileSet with_fex, TileSet with_code_bs) {
  channel_ext::zwmadp_recon_proc& ring = plus.chex->ring;
  Pass& pass = plus.fex->pass;
  pass.tiles = pass.room.span().first(ring.fex.count);
  for (int t = 0; t < ring.fex.count; ++t) {
    zwmadp_chex_tile& tile = tile_at(ring, ring.fex.cursor, t);
    TileInfo& info = pass.tiles[t];
    info.size = tile.size;
    // After a fresh start the header has been read for its parameters alone, and the tiles of this
    // pass are marked as having neither extension nor coded bands.
    info.no_fx = !with_fex[t] || plus.fresh_start_seen;
    info.code_bs = with_code_bs[t] && !plus.fresh_start_seen;
    // Needs info.size from above, as it sets the end bin to it.
    zwmadp_chex_clr_fex_params_basic(info);
    tile.set(info.no_fx ? TileStatus::no_fx : TileStatus::code_fx);
    info.code_bs ? tile.set(TileStatus::code_bs) : tile.clear(TileStatus::code_bs);
  }
}

}  // namespace

// The early returns leave nothing_coded as it was. The header settles which tiles are coded,
// start_pass sets up their records, and read_pass_tiles fills them. If that fails, the pass is
// left without tiles, so that zwmadp_chex_recon_recon_fex rejects any index into it.
Status zwmadp_plus_dec_recon_fex(pro::zwmadp_plus_state& plus, bool& nothing_coded) {
  if (!plus.tile.recon_fex_coded || plus.chex->ring.fex.count == 0) return Status::ok;
  WMA_TRY(choose_channels(plus));
  bool is_pending = plus.fex->pass.channels != 0 && plus.has_bits();
  if (!is_pending) return Status::ok;

  zwmadp_freqex_switch_fex_domain(plus, Domain::reconstruction);
  Tile tile(plus, plus.fex->pass.channels, 0);
  HeaderReader header(tile);
  WMA_TRY(plus.options.plus_mode == pro::PlusMode::tiled_v2 ? header.read_v2() : header.read_v3(is_pending));
  start_pass(plus, header.with_fex, header.with_code_bs);
  nothing_coded = !is_pending;
  const Status status = read_pass_tiles(tile);
  if (status != Status::ok) plus.fex->pass.tiles = {};
  return status;
}

// Walks the subframes so far alongside the ring's tiles, which may be cut differently, and sets
// no_fex on a tile if all subframes it overlaps were extended. Two subframes of 512 bins under a
// tile of 1024 must both be extended; one subframe of 2048 decides for two such tiles.
void zwmadp_recon_proc_update_coding_fex_flag(pro::zwmadp_plus_state& plus, bool is_fex_coded) {
  auto& is_extended = plus.fex->pass.is_extended;
  const int current = plus.audio.subframe.number;
  is_extended[current] = is_fex_coded;
  channel_ext::zwmadp_recon_proc& ring = plus.chex->ring;
  if (ring.params.count == 0) return;

  const channel_ext::TileConfig config = channel_ext::zwmadp_conv_sfrm_config_to_tile_config(plus.audio);
  int covered = 0;
  bool all_extended = true;
  for (int s = 0, t = 0; s <= current; ++s) {
    covered += config.entries[s].size;
    all_extended &= is_extended[s];
    for (; t < ring.params.count && tile_at(ring, ring.params.cursor, t).size <= covered; ++t) {
      zwmadp_chex_tile& tile = tile_at(ring, ring.params.cursor, t);
      tile.no_fex = all_extended;
      covered -= tile.size;
    }
    // Where a subframe and a tile end together, the next tile starts afresh. Otherwise the
    // subframe reaches into the next tile and its flag still counts.
    all_extended |= covered == 0;
  }
}

}  // namespace vemo::wma::frequency_ext
