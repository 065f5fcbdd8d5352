// From an audio packet to the spectra of its channels (Vorbis I, sections 4.3.1 to 4.3.6).
#pragma once

#include "ogg/decoder/bit_reader.h"
#include "ogg/decoder/setup.h"
#include "ogg/decoder/work.h"

namespace vemo::vorbis {

// Reads the mode, the floors and the residues. Gives ZVORBISD_OK or ZVORBISD_NOT_AUDIO.
int zvorbisd_vld_audio_pkt(const Headers& headers, zvorbis_bsr& bits, zvorbisd_work& work);

// Undoes the channel coupling and applies the floors.
void zvorvisd_sp_recon(const Headers& headers, zvorbisd_work& work);

}  // namespace vemo::vorbis
