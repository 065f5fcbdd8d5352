// The decoder's handle.
#pragma once

#include <array>

#include "aac/bsac/frame.h"
#include "aac/decoder/element_map.h"
#include "aac/decoder/filter_bank.h"
#include "aac/decoder/ltp.h"
#include "aac/decoder/output.h"
#include "aac/decoder/records.h"
#include "aac/decoder/stereo.h"
#include "aac/sbr/extension.h"
#include "common/decoder_ops.h"
#include "common/handle.h"
#include "common/memory.h"
#include "vemo/aac.h"

namespace vemo::aac {

// What lives for one block.
struct zaacd_work {
  RawBlock block;
  alignas(32) TransformScratch scratch;
  PcmPlanes planes;
};

// What the first block fixes, beside the elements. A reset keeps it.
struct StreamShape {
  bool is_known;
  bool has_sbr;
  bool has_ps;
};

// What one block leaves to the next. A reset clears it.
struct SignalState {
  FilterBankState filter_bank;
  std::array<LtpHistory, max_ltp_channels> ltp_histories;
  NoiseGenerator noise;
};

}  // namespace vemo::aac

struct zaacd_ctx : vemo::Handle<vemo::magic_word("AACD")> {
  zaacd_cfg config{};
  vemo::zcmn_dec_ops<zaacd_ctx> ops;
  vemo::aac::bsac::State bsac;
  vemo::aac::ElementMap elements;
  vemo::aac::StreamShape shape{};
  vemo::aac::SignalState signal{};
  vemo::aac::sbr::Extension sbr;
  vemo::AlignedOwned<vemo::aac::zaacd_work> work;
};
