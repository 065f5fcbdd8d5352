/*
 * Parses one raw data block, element by element, until the end marker and fills the channels of a
 * RawBlock. BlockParser::parse reads each 3-bit identifier and calls the method for it; a non-zero
 * result stops the block. Channel elements get their slot from the ElementMap, and later elements
 * build on that state: an SBR payload applies to the slot of the channel element just before it.
 * When the purpose is sizing, the parser also checks between steps whether the data ran out.
 */
#include "aac/decoder/raw_block.h"

#include "aac/decoder/coupling.h"
#include "aac/decoder/program_config.h"
#include "aac/sbr/extension.h"
#include "aac/sbr/payload.h"
#include "vemo/aac.h"

namespace vemo::aac {
namespace {

enum class Extension : uint8_t { dynamic_range = 11, sbr = 13, sbr_with_crc = 14 };

void skip_dynamic_range(BitCursor& bits) {
  if (bits.flag()) bits.skip(8);  // pce_instance_tag
  // Each group holds seven flags and is followed by one that announces another group.
  for (bool excludes_more = bits.flag(); excludes_more; excludes_more = bits.flag()) bits.skip(7);
  uint32_t bands = 1;
  if (bits.flag()) {
    bands += bits.read(4);
    // Uses the count just read: a field of 2 makes 3 bands, so 4 + 24 bits go here and 24 more at
    // the end.
    bits.skip(4 + 8 * bands);  // drc_interpolation_scheme, drc_band_top
  }
  if (bits.flag()) bits.skip(8);  // prog_ref_level
  bits.skip(8 * bands);
}

int read_ms_mask(BitCursor& bits, zaacd_stream_rec& left) {
  left.ms_mask = static_cast<MsMask>(bits.read(2));
  if (left.ms_mask == MsMask::reserved) return ZAAC_UNSUPPORTED;
  // Sets the whole table, so `all` needs no flags from the stream and `none` leaves no band
  // switched on.
  left.ms_used.fill(left.ms_mask == MsMask::all);
  if (left.ms_mask != MsMask::per_band) return ZAAC_OK;
  for (int group = 0; group < left.layout.group_count; ++group) {
    for (int band = 0; band < left.layout.max_sfb; ++band)
      left.ms_used[band_entry(group, band)] = bits.flag();
  }
  return ZAAC_OK;
}

class BlockParser {
 public:
  BlockParser(const ParserSetup& setup, BitCursor& bits, ElementMap& elements, RawBlock& block)
      : setup_(setup),
        rate_index_(zaacd_rate_to_sfi(setup.sample_rate)),
        bits_(bits),
        elements_(elements),
        block_(block) {}

  int parse() {
    while (!is_exhausted(bits_)) {
      const auto id = static_cast<ElementId>(bits_.read(3));
      if (id == ElementId::end) return end();
      if (sizing_ran_out()) break;
      if (const int result = element(id)) return result;
      previous_ = id;
    }
    return ZAAC_TRUNCATED;
  }

 private:
  bool is_sizing() const { return setup_.purpose == Purpose::sizing; }
  bool sizing_ran_out() const { return is_sizing() && is_exhausted(bits_); }
  // While sizing, truncation replaces even an error, since values read past the end mean nothing.
  int unless_ran_out(int result) const { return sizing_ran_out() ? ZAAC_TRUNCATED : result; }

  int element(ElementId id) {
    switch (id) {
      case ElementId::cpe: return channel_pair();
      case ElementId::cce: return unless_ran_out(coupling());
      case ElementId::dse: return unless_ran_out(data_stream());
      case ElementId::pce: return program_config();
      case ElementId::fil: return unless_ran_out(fill());
      default: return unless_ran_out(single_channel(id));
    }
  }

  int end() {
    if (block_.channel_count == 0) return ZAAC_MALFORMED;
    elements_.end_block(element_index_);
    return ZAAC_OK;
  }

  // Reads the tag of a channel element and finds its slot.
  int place(ElementId id, int channels) {
    if (block_.channel_count + channels > max_slots) return ZAAC_UNSUPPORTED;
    const int tag = static_cast<int>(bits_.read(4));
    // The channel count passed here does not include this element yet. A negative slot is an error
    // code and is returned as it stands.
    slot_ = elements_.zaacd_get_ch_num(id, tag, element_index_++, block_.channel_count);
    if (slot_ < 0) return slot_;
    // Claiming comes before the first write, so that clear() resets the slot even if parsing fails
    // later.
    for (int i = 0; i < channels; ++i) block_.claim(slot_ + i).stream.element = id;
    block_.channel_count += channels;
    return ZAAC_OK;
  }

  int single_channel(ElementId id) {
    if (const int result = place(id, 1)) return result;
    return zaacd_ics(bits_, setup_.purpose, rate_index_, false, block_.channels[slot_]);
  }

  int channel_pair() {
    if (const int result = unless_ran_out(place(ElementId::cpe, 2))) return result;
    Channel& left = block_.channels[slot_];
    Channel& right = block_.channels[slot_ + 1];
    left.stream.first_of_pair = true;
    const bool is_common = bits_.flag();
    if (const int result = is_common ? common_window(left.stream, right.stream) : ZAAC_OK) return result;
    if (const int result = zaacd_ics(bits_, setup_.purpose, rate_index_, is_common, left)) return result;
    return zaacd_ics(bits_, setup_.purpose, rate_index_, is_common, right);
  }

  int common_window(zaacd_stream_rec& left, zaacd_stream_rec& right) {
    bool has_prediction = false;
    if (const int result = zaacd_ics_info(bits_, setup_.purpose, left.layout, has_prediction)) return result;
    if (const int result = zaacd_window_grouping(rate_index_, left.layout)) return result;
    // Copied once grouping has filled in the derived fields, so that both channels get the same
    // complete layout.
    right.layout = left.layout;
    if (has_prediction) {
      zaacd_ltp_data(bits_, left);
      zaacd_ltp_data(bits_, right);
    }
    return read_ms_mask(bits_, left);
  }

  int coupling() {
    if (block_.has_coupling) return ZAAC_MALFORMED;
    // Set before reading, so that clear() also wipes a coupling element that failed half-way.
    block_.has_coupling = true;
    return read_coupling_element(bits_, setup_.purpose, rate_index_, block_.coupling);
  }

  int data_stream() {
    bits_.skip(4);  // element_instance_tag
    const bool is_aligned = bits_.flag();
    constexpr uint32_t escaped_count = 255;
    uint32_t count = bits_.read(8);
    // A count of 255 adds a second byte: 255 followed by 10 gives 265 bytes.
    if (count == escaped_count) count += bits_.read(8);  // esc_count
    if (is_aligned) bits_.align();
    bits_.skip(8 * count);
    return ZAAC_OK;
  }

  int program_config() {
    const ProgramConfig config = read_program_config(bits_);
    // Comes before the checks, so it takes effect even when the new configuration is rejected.
    elements_.drop_program();
    const bool is_decodable = (config.profile == ProgramConfig::lc || config.profile == ProgramConfig::ltp) &&
                              sample_rate_of(config.rate_index) == setup_.sample_rate;
    // Sizing goes on with a profile or sample rate that decoding turns down.
    if (!is_decodable && !is_sizing()) return ZAAC_MALFORMED;
    if (config.element_count > max_slots || config.coupling_count > 1) return ZAAC_MALFORMED;
    if (config.ends_after_counts) return ZAAC_TRUNCATED;
    elements_.adopt(config);
    return ZAAC_OK;
  }

  int fill() {
    constexpr uint32_t escaped_count = 15;
    uint32_t count = bits_.read(4);
    // 15 followed by 1 still gives 15 bytes, and 15 followed by 10 gives 24.
    if (count == escaped_count) count += bits_.read(8) - 1;  // esc_count
    const uint32_t end = bits_.position() + 8 * count;
    while (bits_.position() < end) {
      const auto type = static_cast<Extension>(bits_.read(4));
      // An SBR payload takes the rest of the element, while after dynamic range data the loop
      // looks for another extension.
      if (type == Extension::sbr || type == Extension::sbr_with_crc) return sbr_payload(type, end);
      if (type == Extension::dynamic_range) {
        skip_dynamic_range(bits_);
      } else {
        bits_.seek(end);
      }
    }
    return ZAAC_OK;
  }

  // The payload belongs to the element in slot_, and reaches up to the bit position `end`.
  int sbr_payload(Extension type, uint32_t end) {
    // previous_ still names the element before this fill element, since parse updates it only
    // after success. With two fill elements in a row, an SBR payload in the second is therefore
    // rejected.
    if (previous_ != ElementId::sce && previous_ != ElementId::cpe) return ZAAC_MALFORMED;
    if (!setup_.sbr) {
      bits_.seek(end);
      return ZAAC_OK;
    }
    // clear() wipes the second half of the channel values only if this is set, so it is set before
    // the parsing that may fail.
    block_.has_sbr = true;
    const sbr::Payload payload = {.slot = slot_,
                                  .is_pair = previous_ == ElementId::cpe,
                                  .has_crc = type == Extension::sbr_with_crc,
                                  .end = end,
                                  .rate_index = zaacd_rate_to_sfi(2 * setup_.sample_rate)};
    const bool is_valid =
        zaacd_sbr_extension_data(payload, bits_, setup_.sbr->state, setup_.sbr->frame, block_.has_ps);
    return is_valid ? ZAAC_OK : ZAAC_MALFORMED;
  }

  const ParserSetup& setup_;
  const int rate_index_;
  BitCursor& bits_;
  ElementMap& elements_;
  RawBlock& block_;
  ElementId previous_ = ElementId::end;
  int element_index_ = 0;  // counts the channel elements
  int slot_ = 0;           // of the latest channel element
};

}  // namespace

int zaacd_vld(const ParserSetup& setup, BitCursor& bits, ElementMap& elements, RawBlock& block) {
  return BlockParser(setup, bits, elements, block).parse();
}

}  // namespace vemo::aac
