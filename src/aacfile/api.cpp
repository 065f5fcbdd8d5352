/*
 * Exposes the AAC file reader through a C-style handle interface. Creation opens the reader on a
 * source table, and the other handle calls check the handle before passing work to that reader.
 * The format query turns the reader's profile, rate and channels into a two-byte decoder
 * configuration.
 */
#include <algorithm>

#include "aac/reader_interface.h"
#include "aacfile/reader.h"
#include "common/handle.h"
#include "vemo/aacfile.h"

using namespace vemo;

struct zaacfd_ctx : Handle<magic_word("ZACD")> {
  aacfile::Reader reader;
};

zaacfd_ctx* zaacfd_create(const zcmn_mfal* table, const int64_t* duration_hint, zaacfd_info* info,
                          int32_t* error) {
  Owned<zaacfd_ctx> handle = make_owned<zaacfd_ctx>();
  // This covers the cases where open is not reached: a failed allocation reports no memory, and a
  // null table reports that it cannot open.
  int result = handle ? ZAACFD_CANNOT_OPEN : ZAACFD_NO_MEMORY;
  if (handle && table) result = handle->reader.open(*table, duration_hint ? *duration_hint : 0);
  if (result == ZAACFD_OK) store(info, handle->reader.info());
  return finish_create(std::move(handle), result, error);
}

void zaacfd_delete(zaacfd_ctx* handle) { delete_handle(handle); }

int zaacfd_get_frm(zaacfd_ctx* handle, uint8_t* buffer, uint32_t buffer_size, uint32_t* length,
                   int64_t* start, int64_t* end) {
  if (!is_valid(handle)) return ZAACFD_BAD_ARGUMENT;
  // A null buffer is passed on with size 0, whatever size the caller gave.
  return handle->reader.get_frm({buffer, buffer ? buffer_size : 0}, {length, start, end});
}

int zaacfd_seek(zaacfd_ctx* handle, const int64_t* target, int64_t* reached) {
  if (!is_valid(handle) || !target) return ZAACFD_BAD_ARGUMENT;
  return handle->reader.seek(*target, reached);
}

int zaacfd_get_fmt(zaacfd_ctx* handle, uint8_t* config, uint32_t size, uint32_t* length) {
  constexpr uint32_t config_size = 2;
  // A null `config` with size 0 asks only for the length. A buffer needs at least two bytes, and a
  // null one with a nonzero size is refused.
  if (!is_valid(handle) || (config ? size < config_size : size != 0)) return ZAACFD_BAD_ARGUMENT;
  const zaacfd_info& info = handle->reader.info();
  const int rate_index = zaacfd_frequency_index(info.sample_rate);
  store(length, rate_index < 0 ? 0 : config_size);
  if (rate_index < 0) return ZAACFD_FAILED;
  // AudioSpecificConfig (ISO/IEC 14496-3, 1.6.2.1): 5 bits of object type, 4 of rate index and 4 of channel
  // configuration, then the three flags of GASpecificConfig, all 0.
  constexpr int object_type_shift = 11;
  constexpr int rate_index_shift = 7;
  constexpr int channels_shift = 3;
  // The object type is one above the profile. Profile 1, rate index 4 and two channels give 0x1000
  // | 0x200 | 0x10, stored as bytes 12 10.
  const int object_type = handle->reader.profile() + 1;
  if (config) {
    store_be(config, static_cast<uint16_t>(object_type << object_type_shift | rate_index << rate_index_shift |
                                           info.channels << channels_shift));
  }
  return ZAACFD_OK;
}

int zaacfd_frequency_index(int32_t sample_rate) {
  // Only an exact match counts; zaacfd_get_fmt treats -1 as a rate it cannot describe.
  const auto found = std::ranges::find(aac::sample_rates, static_cast<uint32_t>(sample_rate));
  return found == aac::sample_rates.end() ? -1 : static_cast<int>(found - aac::sample_rates.begin());
}
