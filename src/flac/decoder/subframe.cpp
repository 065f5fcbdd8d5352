/*
 * Turns one channel's bits into samples. decode_subframe parses the header, picks a decoder from a
 * table by type, and that decoder fills the block in place: warm-up samples, residuals, then
 * prediction over both. The shift that restores wasted bits must come last, because prediction
 * works on the narrower samples. One BitCursor runs through it all, so reads keep the order of the
 * stream.
 */
#include "flac/decoder/subframe.h"

#include <array>
#include <bit>

#include "flac/decoder/prediction.h"
#include "flac/decoder/residual.h"
#include "flac/format.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

constexpr int type_width = 6;
constexpr int max_sample_width = 32;
// Of an LPC subframe's coefficients, less one, and of its right shift, which is signed.
constexpr int precision_width = 4;
constexpr int shift_width = 5;

struct SubframeHeader {
  uint32_t type = 0;
  int wasted_bits = 0;
  int sample_width = 0;  // without them
};

// The difference of two n-bit samples needs n + 1 bits, so a side channel is one bit wider: 17 in
// a 16-bit frame. Right/side codes it first, the other stereo forms second.
bool is_side_channel(ChannelAssignment assignment, int channel) {
  if (assignment == ChannelAssignment::independent) return false;
  return channel == (assignment == ChannelAssignment::right_side ? 0 : 1);
}

int zflacd_vld_sfh(BitCursor& bits, const zflacd_frm_hdr& frame, int channel, SubframeHeader& header) {
  const uint32_t width = frame.bits + (is_side_channel(frame.assignment, channel) ? 1 : 0);
  if (bits.flag() || width > max_sample_width) return ZFLACD_INVALID;
  header.type = bits.read(type_width);
  const bool has_wasted_bits = bits.flag();
  if (bits.overrun()) return ZFLACD_CUT_SHORT;
  const uint32_t wasted_bits = has_wasted_bits ? read_unary(bits) + 1 : 0;
  // At least one bit must remain per sample. At 16 bits, the unary code 001 means 3 wasted bits
  // and leaves a width of 13.
  if (bits.overrun() || wasted_bits >= width) return ZFLACD_INVALID;
  header.wasted_bits = wasted_bits;
  header.sample_width = width - wasted_bits;
  return ZFLACD_OK;
}

int zflacd_sf_const(BitCursor& bits, const SubframeHeader& header, std::span<int32_t> block) {
  zflac_pred_const(zflacd_bs_read_s32(bits, header.sample_width), block);
  return bits.overrun() ? ZFLACD_CUT_SHORT : ZFLACD_OK;
}

int zflacd_sf_verbatim(BitCursor& bits, const SubframeHeader& header, std::span<int32_t> block) {
  zflacd_bs_read_s32_blk(bits, header.sample_width, block);
  return bits.overrun() ? ZFLACD_CUT_SHORT : ZFLACD_OK;
}

int zflacd_sf_fixed(BitCursor& bits, const SubframeHeader& header, std::span<int32_t> block) {
  const size_t order = header.type - SubframeType::first_fixed;
  // Types 13 to 15 give orders 5 to 7, refused here before they can index the predictor table.
  // Order 0 needs no predictor, as its residuals are the samples.
  if (order > max_fixed_order || order > block.size()) return ZFLACD_INVALID;
  zflacd_bs_read_s32_blk(bits, header.sample_width, block.first(order));
  const int result = zflacd_vld_res(bits, order, block);
  if (result == ZFLACD_OK && order > 0) zflac_tbl_fn_pred_fixed[order - 1](block);
  return result;
}

int zflacd_sf_lpc(BitCursor& bits, const SubframeHeader& header, std::span<int32_t> block) {
  constexpr int forbidden_precision = 1 << precision_width;
  const size_t order = header.type - SubframeType::first_lpc + 1;
  if (order > block.size()) return ZFLACD_INVALID;
  zflacd_bs_read_s32_blk(bits, header.sample_width, block.first(order));
  const int precision = bits.read(precision_width) + 1;
  const int shift = zflacd_bs_read_s32(bits, shift_width);
  // The signed shift field spans -16 to 15, and a negative count cannot go on as a right shift.
  if (precision == forbidden_precision || shift < 0) return ZFLACD_INVALID;

  std::array<int32_t, max_lpc_order> storage;
  const std::span<int32_t> coefficients = std::span(storage).first(order);
  zflacd_bs_read_s32_blk(bits, precision, coefficients);
  const int result = zflacd_vld_res(bits, order, block);
  if (result == ZFLACD_OK) zflac_pred_lpc(block, coefficients, shift);
  return result;
}

// By the number of leading zeros of the type. The gaps are reserved.
constexpr std::array<decltype(&zflacd_sf_lpc), type_width + 1> zflacd_tbl_fn_subframe = {
    zflacd_sf_lpc, nullptr, zflacd_sf_fixed, nullptr, nullptr, zflacd_sf_verbatim, zflacd_sf_const};

}  // namespace

int decode_subframe(BitCursor& bits, const zflacd_frm_hdr& frame, int channel, std::span<int32_t> block) {
  SubframeHeader header;
  if (const int result = zflacd_vld_sfh(bits, frame, channel, header); result != ZFLACD_OK) return result;
  // Six type bits keep the index within 0 to 6: type 0 gives 6, type 1 gives 5, 8 to 15 give 2,
  // and 32 to 63 give 0. Reserved types meet a null entry.
  const auto decode = zflacd_tbl_fn_subframe[type_width - std::bit_width(header.type)];
  const int result = decode ? decode(bits, header, block) : ZFLACD_INVALID;
  if (result == ZFLACD_OK && header.wasted_bits != 0) zflacd_recon_sft_left(block, header.wasted_bits);
  return result;
}

}  // namespace vemo::flac
