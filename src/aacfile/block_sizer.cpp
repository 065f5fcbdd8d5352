/*
 * Measures one raw AAC block by parsing it in sizing mode and seeing how far the bit cursor has
 * moved. A temporary context holds the cursor, element map and work block, and is released on
 * every return once it exists. The remaining functions run single parser routines with the same
 * purpose.
 */
#include "aacfile/block_sizer.h"

#include "vemo/aac.h"

namespace vemo::aacfile {
namespace {

int zaacfd_zaacd_ready(zaacfd_zaacd_ctx* sizer) {
  sizer->work = make_aligned<aac::RawBlock>();
  return sizer->work ? ZAAC_OK : ZAAC_NO_MEMORY;
}

void zaacfd_zaacd_flush(zaacfd_zaacd_ctx* sizer) { sizer->work.reset(); }

void zaacfd_zaacd_free(zaacfd_zaacd_ctx* sizer) { delete_handle<AlignedHeap>(sizer); }

void zaacfd_zaacd_delete(zaacfd_zaacd_ctx* sizer) {
  if (!is_valid(sizer)) return;
  sizer->ops.flush(sizer);
  zaacfd_zaacd_free(sizer);
}

}  // namespace

int zaacfd_zaacd_pre(uint32_t sample_rate, const zcmn_bs_buf* input, uint32_t* length) {
  const Scoped<zaacfd_zaacd_ctx, zaacfd_zaacd_delete> sizer(make_aligned<zaacfd_zaacd_ctx>().release());
  if (!sizer) return ZAAC_NO_MEMORY;
  sizer->sample_rate = sample_rate;
  sizer->bits = aac::bits_of(*input);
  // The ops must be set before the first early return below, because zaacfd_zaacd_delete calls
  // flush through them even when ready has failed.
  sizer->ops = {.ready = zaacfd_zaacd_ready, .flush = zaacfd_zaacd_flush};
  if (const int result = sizer->ops.ready(sizer.get())) return result;
  // Parsing advances the cursor in the context, from which the length is then taken. On an error
  // `length` is left untouched.
  if (const int result = zaacfd_zaacd_vld(*sizer)) return result;
  *length = aac::bytes_consumed(sizer->bits, *input);
  return ZAAC_OK;
}

int zaacfd_zaacd_vld(zaacfd_zaacd_ctx& sizer) {
  const aac::ParserSetup setup = {.purpose = aac::Purpose::sizing, .sample_rate = sizer.sample_rate};
  return aac::zaacd_vld(setup, sizer.bits, sizer.elements, *sizer.work);
}

int zaacfd_zaacd_vld_ics(BitCursor& bits, int rate_index, bool common_window, aac::Channel& channel) {
  return aac::zaacd_ics(bits, aac::Purpose::sizing, rate_index, common_window, channel);
}

int zaacfd_zaacd_ics_info(BitCursor& bits, aac::WindowLayout& layout) {
  // The parser needs somewhere to put this flag, but it is not passed back to the caller.
  bool has_prediction = false;
  return aac::zaacd_ics_info(bits, aac::Purpose::sizing, layout, has_prediction);
}

}  // namespace vemo::aacfile
