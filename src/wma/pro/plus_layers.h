// The extension layers of a stream that has them, and their places in a subframe.
#pragma once

#include "wma/base_plus/base_plus.h"
#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/frequency_ext.h"

namespace vemo::wma::pro {

class PlusLayers {
 public:
  explicit PlusLayers(zwmadp_plus_state& plus) : plus_(plus) {}

  Status zwmadp_init_plus_alloc();

  void reset();
  void begin_frame();

  // The steps of a lossy subframe.
  Status after_header();
  Status after_levels();
  Status after_weighting();

  // Of any subframe.
  void end_subframe();

 private:
  Status decode_extensions(bool& no_cx, bool& no_recon_fex);

  zwmadp_plus_state& plus_;
  base_plus::zwmadp_bp_state bp_;
  channel_ext::zwmadp_chex_state chex_;
  frequency_ext::State fex_;
};

}  // namespace vemo::wma::pro
