// What the reader of bare AAC files borrows from the decoder, and the only header of this module that it
// includes: the stream's sampling rates, the program configuration of an ADIF header, and the syntax parser,
// which sizes an ADIF block when run with Purpose::sizing.
#pragma once

#include "aac/bands.h"                   // sample_rates, sample_rate_of, zaacd_rate_to_sfi
#include "aac/decoder/coupling.h"        // zaacd_cc_gain
#include "aac/decoder/program_config.h"  // ProgramConfig, read_program_config
#include "aac/decoder/raw_block.h"       // zaacd_vld, zaacd_ics, zaacd_ics_info, zaacd_window_grouping,
                                         // bits_of, bytes_consumed
#include "aac/decoder/spectral_data.h"   // zaacd_escape, zaacd_sign_pair
