/*
 * Reads the side information of a pass in two rounds. The first lays out the bands of all coded
 * tiles, because the scales of the whole pass are read with the first of them and need every
 * tile's band sizes. The second reads the scales, then the band parameters tile by tile, where a
 * set of parameters may serve several tiles. The results go into the TileInfo records, while the
 * shared Tile is set to one record after the other.
 */
#include "wma/frequency_ext/pass_tiles.h"

#include "wma/frequency_ext/band_params.h"
#include "wma/frequency_ext/layout.h"
#include "wma/frequency_ext/scales.h"
#include "wma/frequency_ext/tile_params.h"

namespace vemo::wma::frequency_ext {
namespace {

// A tile without extension still has scales to read if its bands below the extension are coded.
bool is_coded(const TileInfo& info) { return !info.no_fx || info.code_bs; }

Status lay_out(Tile& tile, TileInfo& info, bool has_code_bs_without_fx) {
  tile.size = info.size;
  WMA_TRY(adopt_global_params(tile));
  info.end_bin = tile.end_bin = tile.coded_end = tile.settings.start_bin;
  // A tile that starts its extension beyond its own size is corrupt, but one without extension is
  // laid out merely for its other bands.
  if (info.end_bin > info.size && !info.no_fx) return report_corruption();
  lay_out_channel(tile, std::nullopt);
  info.band_sizes = tile.fex.slot(info.sizes, 0).first(tile.scale_sizes.size());
  // The sizes go into the tile's own record, because the next tile's layout replaces those in the
  // shared Tile.
  std::ranges::copy(tile.scale_sizes, info.band_sizes.begin());

  const ReconEnd end = !info.code_bs || !has_code_bs_without_fx ? ReconEnd::limited
                       : info.no_fx                             ? ReconEnd::replaced
                                                                : ReconEnd::kept;
  info.recon_band_sizes = zwmadp_freqex_layout_recon(tile, end, tile.fex.slot(info.sizes, 1));
  return Status::ok;
}

class PassReader {
 public:
  explicit PassReader(Tile& tile)
      : tile_(tile),
        infos_(tile.fex.pass.tiles),
        fex_tile_count_(static_cast<int>(std::ranges::count(infos_, false, &TileInfo::no_fx))) {}

  // A channel's scales for the whole pass come with the first tile.
  Status zwmadp_fex_tile_cb(TileInfo& info) {
    zwmadp_freqex_copy_tile_arrays(tile_, info);
    // The shared Tile's channel is the loop variable, as the readers called here take the channel
    // from it. It is past the last channel afterwards.
    for (tile_.channel = 0; tile_.channel < max_ring_channels; ++tile_.channel) {
      if (!tile_.has_channel(tile_.channel)) continue;
      if (is_first_) WMA_TRY(read_scales(info));
      if (!info.no_fx) WMA_TRY(read_band_params(info));
    }
    is_first_ = false;
    return Status::ok;
  }

 private:
  // Band parameters hold for a number of tiles.
  struct Persistence {
    int count = 0;  // that are still to come
    const TileInfo::Channel* source = nullptr;
  };

  // Reads the sets that `select` has made ready, one for each tile at most.
  template <typename Select, typename Read>
  Status read_sets(Select select, Read read) {
    // The reader wants the sets next to each other, but they lie in separate records. It works on
    // copies, which go back to their places once all have been read; the values themselves are
    // reached through spans and need no copying.
    std::array<ScaleSet*, max_pass_tiles> homes{};
    std::array<ScaleSet, max_pass_tiles> sets;
    size_t count = 0;
    for (TileInfo& info : infos_) {
      if (ScaleSet* set = select(info, info.channels[tile_.channel])) {
        homes[count] = set;
        sets[count++] = *set;
      }
    }
    WMA_TRY(read(std::span(sets).first(count)));
    for (size_t i = 0; i < count; ++i) *homes[i] = sets[i];
    return Status::ok;
  }

  Status read_scales(const TileInfo& first) {
    int recon_values = 0;
    const auto select_recon = [&](const TileInfo& info, TileInfo::Channel& entry) -> ScaleSet* {
      if (tile_.plus.options.plus_mode == pro::PlusMode::tiled_v3 ? !info.code_bs : info.no_fx)
        return nullptr;
      entry.recon_scales.values = tile_.fex.slot(entry.values, 1).first(info.recon_band_sizes.size());
      recon_values += static_cast<int>(info.recon_band_sizes.size());
      return &entry.recon_scales;
    };
    // The scales below the extension come first in the stream, and the first tile decides for the
    // pass whether there are any. Their number is passed on to the reader of the extension's
    // scales.
    if (!first.recon_band_sizes.empty()) {
      WMA_TRY(read_sets(select_recon, [&](std::span<ScaleSet> sets) {
        return read_scale_sets(tile_, tile_.params.recon_mode, {sets, ScaleForm::recon_bands});
      }));
    }
    // All sets are as long as the first tile's, whatever the others' bands.
    const auto select = [&](const TileInfo& info, TileInfo::Channel& entry) -> ScaleSet* {
      // Clears the whole slot, also for a tile with no set to read. A tile with more bands than
      // the first finds zeros beyond the set's length.
      std::ranges::fill(tile_.fex.slot(entry.values, 0), 0);
      entry.scales.values = entry.values.span().first(first.band_sizes.size());
      return info.no_fx ? nullptr : &entry.scales;
    };
    return read_sets(select, [&](std::span<ScaleSet> sets) {
      return zwmadp_freqex_dec_scales(tile_, sets, recon_values);
    });
  }

  // How many tiles after this one keep its parameters.
  int read_persistence() {
    // With shared parameters, a later channel takes the count that the first channel has just read
    // for this tile, so that they run out together. Otherwise a clear flag means all remaining
    // tiles: of four extended ones, the first reads and three copy.
    if (tile_.settings.shared_params && tile_.ordinal() > 0) return persistence_[tile_.first_channel()].count;
    const int count =
        tile_.bits.flag() ? read_continued(3, tile_.bits, fex_tile_count_) : fex_tile_count_ - 1;
    zwmadp_freqex_dec_ch_mode_flags(tile_);
    return count;
  }

  Status read_band_params(TileInfo& info) {
    TileInfo::Channel& entry = info.channels[tile_.channel];
    Persistence& persistence = persistence_[tile_.channel];
    if (persistence.count > 0) {
      --persistence.count;
      std::copy_n(persistence.source->params.begin(), tile_.bands.size(), entry.params.begin());
      // The vectors were read for a tile of the source's size; keeping that size lets RingExtender
      // convert them to this tile's.
      entry.params_tile_size = persistence.source->params_tile_size;
      return Status::ok;
    }
    persistence = {read_persistence(), &entry};
    entry.params_tile_size = info.size;
    bool range_mode_sent = true;
    BandReader reader(tile_, 0, range_mode_sent);
    for (const Band& band : tile_.bands) WMA_TRY(reader.read(band, 0, entry.params[band.index]));
    // A later tile with more bands copies beyond those read here, and must find default parameters
    // rather than those of an earlier pass.
    std::fill(entry.params.begin() + tile_.bands.size(), entry.params.end(), BandParams());
    return tile_.bits.commit();
  }

  Tile& tile_;
  std::span<TileInfo> infos_;
  int fex_tile_count_;
  bool is_first_ = true;
  std::array<Persistence, max_ring_channels> persistence_;
};

}  // namespace

// info.size must be set before, since the end bin is taken from it. With the end there, the tile's
// whole spectrum lies below the extension and is kept.
void zwmadp_chex_clr_fex_params_basic(TileInfo& info) {
  info.band_sizes = info.recon_band_sizes = {};
  info.end_bin = info.size;
  for (TileInfo::Channel& entry : info.channels) {
    entry.scales = entry.recon_scales = {};
    entry.base_level = 0;
  }
}

void zwmadp_freqex_copy_tile_arrays(Tile& tile, const TileInfo& info) {
  tile.size = info.size;
  tile.end_bin = tile.coded_end = info.end_bin;
  tile.scale_sizes = info.band_sizes;
  // The sizes must be in place before the split, which asks for as many parameter bands as there
  // are scale bands.
  zwmadp_freqex_split_bands(tile, static_cast<int>(info.band_sizes.size()));
}

Status read_pass_tiles(Tile& tile) {
  const std::span<TileInfo> infos = tile.fex.pass.tiles;
  const bool has_code_bs_without_fx =
      std::ranges::any_of(infos, [](const TileInfo& info) { return info.code_bs && info.no_fx; });
  tile.channel = tile.first_channel();
  for (TileInfo& info : infos) {
    if (is_coded(info)) WMA_TRY(lay_out(tile, info, has_code_bs_without_fx));
  }
  PassReader reader(tile);
  for (TileInfo& info : infos) {
    if (is_coded(info)) WMA_TRY(reader.zwmadp_fex_tile_cb(info));
    // This waits until the tile has been read: its band sizes may be those that set the length of
    // all the sets.
    if (!info.no_fx) continue;
    info.band_sizes = {};
    info.end_bin = info.size;
  }
  return Status::ok;
}

}  // namespace vemo::wma::frequency_ext
