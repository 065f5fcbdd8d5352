/*
 * Writes SBR payloads bit by bit, each in a fill element right behind the core element it extends.
 * SbrWriter::add puts out one channel or a pair of noise, then the payload's type, an optional CRC
 * field, an optional header and the data. Header and band tables stay in the writer for later
 * payloads, so data is written only once a header has been given. The random choices come from one
 * default-seeded generator, so the same calls in the same order give the same stream.
 */
#include "streams.h"

namespace vemo::test {
namespace {

using namespace aac::sbr;

void put_header(BitBuilder& bits, const Header& header) {
  const BandFields& bands = header.bands;
  bits.flag(header.has_3db_steps).put(bands.start_freq, 4).put(bands.stop_freq, 4).put(bands.xover_band, 3);
  // Two reserved bits, then both flags for optional fields set: the five bits after them and the
  // six bits below must therefore follow.
  bits.put(0b0011, 4).put(bands.freq_scale, 2).put(bands.alter_scale, 1).put(bands.noise_bands, 2);
  bits.put(header.limiter_bands, 2)
      .put(header.limiter_gains, 2)
      .flag(header.interpolates)
      .flag(!header.smooths);
}

// In four bits, and eight more from 15 up.
void put_size(BitBuilder& bits, int size, int escape_base) {
  // The callers' fields define the escape differently, hence the base: 20 bytes give 15 and 6 with
  // base 14, but 15 and 5 with base 15.
  bits.put(std::min(size, 15), 4);
  if (size >= 15) bits.put(size - escape_base, 8);
}

// How a set of factors is coded, and about where it lies.
struct Factors {
  const DeltaCode& along_frequency;
  const DeltaCode& along_time;
  int start_bits;
  int start;
};

Factors envelope_factors(bool is_balance, bool has_3db_steps) {
  if (has_3db_steps)
    return is_balance ? Factors{f_env_bal_3_0db, t_env_bal_3_0db, 5, 6}
                      : Factors{f_env_3_0db, t_env_3_0db, 6, 15};
  return is_balance ? Factors{f_env_bal_1_5db, t_env_bal_1_5db, 6, 12}
                    : Factors{f_env_1_5db, t_env_1_5db, 7, 30};
}

Factors noise_factors(bool is_balance) {
  return is_balance ? Factors{f_env_bal_3_0db, t_noise_bal_3_0db, 5, 6}
                    : Factors{f_env_3_0db, t_noise_3_0db, 5, 8};
}

// Odd sets are coded along time. The values stay near the start.
void put_factors(BitBuilder& bits, const Factors& factors, int index, int count, std::mt19937& random) {
  const bool is_time_coded = index % 2;
  if (!is_time_coded) bits.put(factors.start, factors.start_bits);
  // Along frequency, band 0 is the raw start and the rest are differences between neighbours:
  // after a start of 30, offsets 1 and -1 are sent as 1 and -2 and mean 31 and 29. Along time,
  // band 0 is a difference too and previous stays 0, so a value moves by at most one from the set
  // before.
  for (int band = !is_time_coded, previous = 0; band < count; ++band) {
    const int offset = static_cast<int>(random() % 3) - 1;
    put_delta(bits, is_time_coded ? factors.along_time : factors.along_frequency, offset - previous);
    if (!is_time_coded) previous = offset;
  }
}

}  // namespace

void put_binary(BitBuilder& bits, std::string_view digits) {
  for (const char digit : digits) {
    if (digit != ' ') bits.flag(digit == '1');
  }
}

void put_delta(BitBuilder& bits, const DeltaCode& code, int delta) {
  // The word holds a codeword aligned to the top of 32 bits. Adding 2^(32 - length) moves to the
  // next codeword: after a one-bit code at 0 the search goes on at 2^31. The word has 64 bits so
  // that it can pass UINT32_MAX and end the loop instead of wrapping.
  for (uint64_t word = 0; word <= UINT32_MAX;) {
    const HuffmanEntry entry = huffman_lookup(code.tree, DeltaCode::root_bits, static_cast<uint32_t>(word));
    if (code.lowest + entry.symbol == delta) {
      bits.put(static_cast<int64_t>(word >> (32 - entry.length)), entry.length);
      return;
    }
    word += uint64_t{1} << (32 - entry.length);
  }
  FAIL() << "No codeword for " << delta;
}

ChannelSpec SbrWriter::noise(int scale_factor) {
  ChannelSpec channel = {.max_sfb = 49, .scale_factor = scale_factor, .lines = std::vector<int32_t>(1024)};
  for (int32_t& line : channel.lines) line = number(-15, 15);
  return channel;
}

void SbrWriter::put_data(BitBuilder& bits, const PayloadSpec& payload) {
  const int envelopes = payload.grid.envelopes;
  const int floors = std::min(envelopes, 2);
  const int grids = payload.is_coupled ? 1 : channels_;
  const bool is_even = payload.grid.fields.starts_with("00");
  // An even grid with a single envelope uses 1.5 dB steps whatever the header says.
  const bool has_3db_steps = header_.has_3db_steps && !(is_even && envelopes == 1);
  // The resolutions read the same in both directions.
  const int first = number(0, 1);
  // Four envelopes with first = 1 give 1, 0, 0, 1. A grid class that sends its resolutions last to
  // first thus needs no case of its own.
  const auto resolution = [&](int i) {
    return is_even ? first : (first + std::min(i, envelopes - 1 - i)) % 2;
  };
  const auto put_envelopes = [&](bool is_balance) {
    for (int i = 0; i < envelopes; ++i) {
      put_factors(bits, envelope_factors(is_balance, has_3db_steps), i,
                  tables_->of(Resolution(resolution(i))).count, random_);
    }
  };
  const auto put_floors = [&](bool is_balance) {
    for (int i = 0; i < floors; ++i)
      put_factors(bits, noise_factors(is_balance), i, tables_->noise.count, random_);
  };

  bits.flag(payload.has_crc).put(0, payload.has_crc ? 4 * channels_ : 0);  // reserved bits come with the CRC
  if (channels_ == 2) bits.flag(payload.is_coupled);
  for (int grid = 0; grid < grids; ++grid) {
    put_binary(bits, payload.grid.fields);
    for (int i = 0; i < (is_even ? 1 : envelopes); ++i) bits.put(resolution(i), 1);
  }
  for (int channel = 0; channel < channels_; ++channel) {
    // The low bit of i is the direction flag; it must match put_factors, which codes odd sets
    // along time.
    for (int i = 0; i < envelopes; ++i) bits.put(i, 1);
    for (int i = 0; i < floors; ++i) bits.put(i, 1);
  }
  for (int i = 0; i < grids * tables_->noise.count; ++i) bits.put(number(0, 3), 2);
  // Channels with their own grids send all envelopes and then all floors, and the balance pass is
  // empty. A coupled pair has one grid, so it sends envelopes and floors of the level, then
  // envelopes and floors of the balance.
  for (const bool is_balance : {false, true}) {
    const int channels = is_balance ? channels_ - grids : grids;
    for (int channel = 0; channel < channels; ++channel) put_envelopes(is_balance);
    for (int channel = 0; channel < channels; ++channel) put_floors(is_balance);
  }
  for (int channel = 0; channel < channels_; ++channel) {
    bits.flag(true);
    for (int band = 0; band < tables_->high.count; ++band) bits.flag(!payload.header && number(0, 3) == 0);
  }
  bits.flag(payload.extension != nullptr);
  if (!payload.extension) return;
  BitBuilder extension;
  payload.extension(extension);
  // The size counts whole bytes, so the data is padded to a byte before it is appended.
  put_size(bits, static_cast<int>(extension.bytes().size()), 15);
  bits.append(extension.align());
}

BlockBuilder& SbrWriter::add(BlockBuilder& block, const PayloadSpec& payload, int tag) {
  const ChannelSpec first = noise();
  channels_ == 2 ? block.cpe(first, noise(), 0, tag) : block.sce(first, tag);
  BitBuilder bits;
  bits.put(payload.has_crc ? 14 : 13, 4).put(-1, payload.has_crc ? 10 : 0).flag(payload.header.has_value());
  if (payload.header) {
    header_ = *payload.header;
    put_header(bits, header_);
    tables_ = derive_band_tables(aac::zaacd_rate_to_sfi(2 * core_rate), header_.bands, header_.limiter_bands);
  }
  if (tables_) put_data(bits, payload);
  return block.element(aac::ElementId::fil, [&](BitBuilder& fill) {
    put_size(fill, static_cast<int>(bits.bytes().size()), 14);
    fill.append(bits.align());
  });
}

ByteVector SbrWriter::block(const PayloadSpec& payload) {
  BlockBuilder builder;
  return add(builder, payload).end();
}

}  // namespace vemo::test
