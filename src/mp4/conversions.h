// The numbers of an MP4 file and those of the host: byte order, times and dates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vemo::mp4 {

// All of these work in place, at any alignment, and in either direction.
void zmp4f_conv_u16(void* number);
void zmp4f_conv_u32(void* number);
void zmp4f_conv_u64(void* number);
void zmp4f_conv_buf_u16(void* numbers, size_t count);
void zmp4f_conv_buf_u32(void* numbers, size_t count);
void zmp4f_conv_buf_u64(void* numbers, size_t count);
void zmp4f_conv_reverse(void* bytes, size_t count);
// A number of up to 24 bytes; a longer one is left alone.
void zmp4f_conv_int(void* number, size_t size);
// A big-endian number in the first 1 to 4 bytes of a zeroed word.
void zmp4f_conv_u32_with_i(uint32_t& word, size_t size);

// One entry of a sample table, in place. `stsc` entries get a first_chunk that counts from 0.
using EntryConverter = void(void* entry, size_t size);
EntryConverter zmp4f_conv_stts_entry;
EntryConverter zmp4f_conv_stsc_entry;
EntryConverter zmp4f_conv_stsz_entry;
EntryConverter zmp4f_conv_chunk_offset_entry;

// A time in ticks, truncated. The product wraps at 64 bits, and a timescale of 0 counts as 1.
int64_t zmp4f_conv_time(uint64_t value, uint64_t timescale);

// "YYYY MM DD" in UTC, padded with zeros.
using DateText = std::array<char, 32>;
DateText zmp4f_conv_date(uint32_t seconds_since_1904);

}  // namespace vemo::mp4
