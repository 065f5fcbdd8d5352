/*
 * Turns big-endian MP4 fields into little-endian numbers in place, and MP4 times and dates into
 * ticks and text. The converters for table entries take an entry and its size, though only the one
 * for chunk offsets looks at the size.
 */
#include "mp4/conversions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/bytes.h"
#include "common/units.h"

namespace vemo::mp4 {
namespace {

template <typename T>
void swap_each(void* numbers, size_t count) {
  auto* bytes = static_cast<uint8_t*>(numbers);
  for (; count > 0; --count, bytes += sizeof(T)) store_le(bytes, load_be<T>(bytes));
}

}  // namespace

void zmp4f_conv_u16(void* number) { swap_each<uint16_t>(number, 1); }
void zmp4f_conv_u32(void* number) { swap_each<uint32_t>(number, 1); }
void zmp4f_conv_u64(void* number) { swap_each<uint64_t>(number, 1); }
void zmp4f_conv_buf_u16(void* numbers, size_t count) { swap_each<uint16_t>(numbers, count); }
void zmp4f_conv_buf_u32(void* numbers, size_t count) { swap_each<uint32_t>(numbers, count); }
void zmp4f_conv_buf_u64(void* numbers, size_t count) { swap_each<uint64_t>(numbers, count); }

void zmp4f_conv_reverse(void* bytes, size_t count) {
  std::reverse(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + count);
}

void zmp4f_conv_int(void* number, size_t size) {
  constexpr size_t longest = 24;
  // Longer fields are left as they are.
  if (size <= longest) zmp4f_conv_reverse(number, size);
}

void zmp4f_conv_u32_with_i(uint32_t& word, size_t size) {
  // The number fills the first bytes of the word. On a little-endian machine, bytes 01 02 03 with
  // size 3 give 0x010203 in the upper bits after the swap, and the shift by 8 drops the unused
  // byte. The size must be 1 to 4.
  word = byte_swap(word) >> 8 * (sizeof word - size);
}

void zmp4f_conv_stts_entry(void* entry, size_t) { zmp4f_conv_buf_u32(entry, 2); }

void zmp4f_conv_stsc_entry(void* entry, size_t) {
  zmp4f_conv_buf_u32(entry, 3);
  // The file counts chunks from 1, the converted entry from 0.
  store_le(entry, load_le<uint32_t>(entry) - 1);
}

void zmp4f_conv_stsz_entry(void* entry, size_t) { zmp4f_conv_u32(entry); }

void zmp4f_conv_chunk_offset_entry(void* entry, size_t size) {
  if (size == sizeof(uint32_t)) zmp4f_conv_u32(entry);
  if (size == sizeof(uint64_t)) zmp4f_conv_u64(entry);
}

int64_t zmp4f_conv_time(uint64_t value, uint64_t timescale) {
  // A timescale of 0 counts as 1, which avoids a division by zero.
  return static_cast<int64_t>(value * ticks_per_second / std::max<uint64_t>(timescale, 1));
}

// By the calendar, not through time_t, which ends in 2038 on 32-bit systems.
DateText zmp4f_conv_date(uint32_t seconds_since_1904) {
  using namespace std::chrono;
  // For example, 2082844800 seconds give 1970 01 01.
  const year_month_day date = sys_days(January / 1 / 1904) + floor<days>(seconds(seconds_since_1904));
  DateText text{};
  std::snprintf(text.data(), text.size(), "%d %02u %02u", int{date.year()}, unsigned{date.month()},
                unsigned{date.day()});
  return text;
}

}  // namespace vemo::mp4
