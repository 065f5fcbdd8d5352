// The result codes that travel between the decoder's layers.
#pragma once

#include <cstdint>

#include "common/log.h"
#include "vemo/wma.h"

namespace vemo::wma {

enum class [[nodiscard]] Status : int32_t{
    ok = 0,
    invalid_state = -4,
    not_allowed = -5,  // syntax that the stream's options rule out
    no_spectrum = -255,
    unsupported = ZWMAD_UNSUPPORTED,
    corrupt = static_cast<int32_t>(0x80040002),     // the packet is dropped and decoding goes on
    need_input = static_cast<int32_t>(0x80040004),  // the same call is repeated when more bits have come
    out_of_range = static_cast<int32_t>(0x8004000C),
    failed = ZWMAD_FAILED,
    no_memory = static_cast<int32_t>(0x8007000E),
    bad_argument = ZWMAD_INVALID_ARGUMENT,
};

// The code by which a status reaches a caller; those that should not reach one stand as a failure.
constexpr int public_code(Status status) {
  switch (status) {
    case Status::ok: return ZWMAD_OK;
    case Status::no_memory: return ZWMAD_NO_MEMORY;
    case Status::unsupported:
    case Status::bad_argument:
    case Status::failed: return static_cast<int>(status);
    default: return ZWMAD_FAILED;
  }
}

// Returns from the calling function unless the step succeeds.
#define WMA_TRY(step)                                                                         \
  do {                                                                                        \
    if (const ::vemo::wma::Status wma_status = (step); wma_status != ::vemo::wma::Status::ok) \
      return wma_status;                                                                      \
  } while (false)

inline constexpr const char* corruption_text = "We encountered a bit stream corruption!\n";
inline constexpr const char* bad_structure_text = "We encountered bit stream corruption!\n";

// Logs a corruption. Where the evidence has just been read, use BitInput::corrupt instead.
inline Status report_corruption(const char* text = corruption_text) {
  log_line(LogKind::routine, "%s", text);
  return Status::corrupt;
}

}  // namespace vemo::wma
