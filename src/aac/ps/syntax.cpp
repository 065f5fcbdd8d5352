/*
 * Parses the parametric stereo data of one frame into raw deltas, without summing them. `header`
 * lasts across frames and changes where the stream sends new fields, while `frame` starts empty
 * each time. The order of the reads is the order of the bitstream: header, grid, IID, ICC, then
 * the extension with the phases. A frame counts as valid once all of this has been read.
 */
#include "aac/ps/syntax.h"

#include <span>

#include "aac/ps/codebooks.h"
#include "aac/sbr/extensions.h"

namespace vemo::aac::ps {
namespace {

constexpr uint32_t extension_id_phases = 0;

// A disabled mode keeps its value and counts, because the phases still take their band count from
// the IID mode. Values 6 and 7 get counts of 0 and are turned down in zaacd_ps_data.
void read_mode(BitCursor& bits, Mode& mode) {
  constexpr uint8_t counts[] = {10, 20, 34, 10, 20, 34, 0, 0};
  constexpr uint8_t phase_counts[] = {5, 11, 17, 5, 11, 17, 0, 0};
  mode.is_enabled = bits.flag();
  if (!mode.is_enabled) return;
  mode.value = bits.read(3);
  mode.count = counts[mode.value];
  mode.phase_count = phase_counts[mode.value];
}

void read_header(BitCursor& bits, Header& header) {
  read_mode(bits, header.iid);
  read_mode(bits, header.icc);
  header.has_extension = bits.flag();
  header.has_34_bands = false;
}

// A fixed grid may have no envelopes, which means that the last parameters hold. The span points
// into `frame`, so what is written through it lands there. Border ends run from 1 to 32 and are
// not checked for order here; resolve_envelopes does that.
std::span<CodedEnvelope> read_grid(BitCursor& bits, zaacd_ps_frame& frame) {
  constexpr int counts[2][4] = {{0, 1, 2, 4}, {1, 2, 3, 4}};
  frame.has_variable_borders = bits.flag();
  frame.envelope_count = counts[frame.has_variable_borders][bits.read(2)];
  const auto envelopes = std::span(frame.envelopes).first(frame.envelope_count);
  if (frame.has_variable_borders) {
    for (CodedEnvelope& envelope : envelopes) envelope.end = static_cast<int>(bits.read(5)) + 1;
  }
  return envelopes;
}

void zaacd_ps_huff_data(int count, const DeltaCode& along_time, const DeltaCode& along_frequency,
                        BitCursor& bits, Deltas& deltas) {
  // Chosen anew for each parameter of each envelope. Bands from `count` up keep the zero they got
  // when the frame was cleared.
  deltas.is_time_coded = bits.flag();
  const DeltaCode& code = deltas.is_time_coded ? along_time : along_frequency;
  for (int band = 0; band < count; ++band) deltas.values[band] = sbr::zaacd_vld_sbr_huff(code, bits);
}

void read_phases(BitCursor& bits, Header& header, std::span<CodedEnvelope> envelopes) {
  header.has_phases = bits.flag();
  if (header.has_phases) {
    // IPD and OPD alternate envelope by envelope, whereas IID is read for all envelopes before
    // ICC.
    for (CodedEnvelope& envelope : envelopes) {
      zaacd_ps_huff_data(header.iid.phase_count, t_ipd, f_ipd, bits, envelope.ipd);
      zaacd_ps_huff_data(header.iid.phase_count, t_opd, f_opd, bits, envelope.opd);
    }
  }
  bits.skip(1);  // reserved_ps
}

}  // namespace

void zaacd_ps_data(uint32_t end, BitCursor& bits, Header& header, zaacd_ps_frame& frame) {
  // With is_valid false, a return halfway makes resolve_envelopes hold the previous parameters.
  frame = {};
  if (bits.flag()) read_header(bits, header);
  const auto envelopes = read_grid(bits, frame);
  const Mode& iid = header.iid;
  const Mode& icc = header.icc;
  // The band counts of a reserved mode are unknown, so what follows cannot be parsed. The mode
  // stays in the header, so later frames end here too until a header replaces it.
  if (iid.is_reserved() || icc.is_reserved()) return;
  // One enabled parameter with 34 bands is enough; the other is then spread to 34. A disabled mode
  // has no say, though it keeps its value.
  header.has_34_bands = (iid.is_enabled && iid.has_34_bands()) || (icc.is_enabled && icc.has_34_bands());

  if (iid.is_enabled) {
    const bool is_fine = iid.is_alternative();
    for (CodedEnvelope& envelope : envelopes) {
      zaacd_ps_huff_data(iid.count, is_fine ? t_iid_fine : t_iid_default,
                         is_fine ? f_iid_fine : f_iid_default, bits, envelope.iid);
    }
  }
  if (icc.is_enabled) {
    for (CodedEnvelope& envelope : envelopes) zaacd_ps_huff_data(icc.count, t_icc, f_icc, bits, envelope.icc);
  }
  if (header.has_extension) {
    sbr::read_extensions(bits, end, [&](uint32_t id, uint32_t) {
      if (id == extension_id_phases) read_phases(bits, header, envelopes);
      return true;
    });
  }
  frame.is_valid = true;
}

}  // namespace vemo::aac::ps
