// The Huffman codes of the stereo parameters. f_ codes deltas along frequency, t_ along time.
#pragma once

#include "aac/sbr/codebooks.h"

namespace vemo::aac::ps {

using sbr::delta_code;
using sbr::DeltaCode;

extern const DeltaCode f_iid_default, t_iid_default, f_iid_fine, t_iid_fine;
extern const DeltaCode f_icc, t_icc, f_ipd, t_ipd, f_opd, t_opd;

}  // namespace vemo::aac::ps
