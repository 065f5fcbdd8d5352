// The channel-extension parameters of one tile, which the tiles around it share.
#pragma once

#include <array>
#include <cstdint>

namespace vemo::wma::channel_ext {

inline constexpr int max_bands = 64;
inline constexpr int param_frac_bits = 22;
inline constexpr int32_t param_one = 1 << param_frac_bits;

// The limits of a gain and of a power ratio: 54 dB either way.
inline constexpr int32_t least_gain = 8272;
inline constexpr int32_t most_gain = 0x7EC00000;

// Which cut into bands.
struct BandConfig {
  int index = 0;
  bool two_configs = false;  // the second of the two that 16 bands and more have
  int choice = 0;            // a band

  bool cuts_like(const BandConfig& other) const {
    return index == other.index && two_configs == other.two_configs;
  }
};

// Q22.
struct BandParams {
  int32_t first = param_one;   // the power ratio, or the first gain
  int32_t second = param_one;  // the correlation, or the second gain
  int32_t angle = 0;
  bool is_sum = true;  // the coded signal is the sum of the pair, not its difference
};

// What the power of the coded signal is taken to be.
enum class Normalisation : uint8_t { of_downmix, of_pair, none };

struct ParamBlock {
  int references = 0;
  bool is_between_tiles = false;  // the parameters hold at the start of their tile, not at its centre
  bool gain_form = false;
  Normalisation normalisation = Normalisation::of_downmix;
  int reverb_delay = 0;  // a choice of four
  BandConfig config;
  std::array<BandParams, max_bands> bands;
};

// A counted reference to a block of the pool.
class Anchor {
 public:
  Anchor() = default;
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;

  void set(ParamBlock* block) {
    if (block) ++block->references;
    if (block_) --block_->references;
    block_ = block;
  }
  ParamBlock* get() const { return block_; }

 private:
  ParamBlock* block_ = nullptr;
};

}  // namespace vemo::wma::channel_ext
