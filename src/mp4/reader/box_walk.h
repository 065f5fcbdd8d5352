// One forward pass over the boxes of a file (ISO/IEC 14496-12, 4.2), with a table of handlers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "common/buffered_file.h"
#include "common/bytes.h"
#include "common/memory.h"
#include "mp4/bisection.h"
#include "mp4/codes.h"

namespace vemo::mp4 {

using Uuid = std::array<uint8_t, 16>;

// A box that lies within the file and is at least as long as its header.
struct zmp4fd_box_hdr {
  uint32_t code = 0;
  Uuid usertype{};      // of "uuid" boxes
  uint8_t version = 0;  // of full boxes
  uint32_t flags = 0;
  int64_t start = 0;
  int64_t payload_start = 0;
  int64_t end = 0;

  int64_t size() const { return end - start; }
  uint64_t payload_size() const { return end - payload_start; }
};

// What a handler is given: a header, and the file at the start of the payload.
struct Box : zmp4fd_box_hdr {
  BufferedFile& file;
  bool* has_run_out_of_memory;  // the walk's, so that a handler can tell want of memory from a damaged box

  // Notes an allocation that failed. Returns whether it succeeded.
  bool took(bool allocated) const {
    if (!allocated) *has_run_out_of_memory = true;
    return allocated;
  }

  // The payload, up to a few thousand bytes of it. Valid until the file is used again.
  ByteReader head() const;
  // A time or an offset, which has 64 bits in version 1 of a box and 32 in version 0.
  uint64_t read_versioned(ByteReader& fields) const { return version == 1 ? fields.u64be() : fields.u32be(); }
  // Makes the walk go on at a later position.
  void continue_at(int64_t position) const { file.setpos(position); }
};

// The whole payload; empty when it is empty, has 2 GiB or more, or cannot be had (want of memory is noted).
Buffer<uint8_t> zmp4fd_read_box_payload(const Box& box);

template <size_t Size>
void read_array(ByteReader& fields, std::array<uint8_t, Size>& array) {
  const Bytes bytes = fields.bytes(Size);
  std::copy(bytes.begin(), bytes.end(), array.begin());
}

struct BoxForm {
  bool is_full;       // has a version and flags
  bool skips_to_end;  // otherwise the walk goes on where the handler leaves the file: with the children
};

inline constexpr BoxForm leaf{false, true};
inline constexpr BoxForm full_leaf{true, true};
inline constexpr BoxForm parent{false, false};
inline constexpr BoxForm full_parent{true, false};

// False ends the walk.
template <typename Context>
using zmp4fd_box_handler = bool(const Box& box, Context& context);

template <typename Context>
struct BoxRule {
  Code code;
  BoxForm form;
  zmp4fd_box_handler<Context>* handler = nullptr;
};

// A table in the order that the walk's search needs.
template <typename Context, size_t Size>
consteval auto sorted_by_code(const BoxRule<Context> (&rules)[Size]) {
  auto table = std::to_array(rules);
  std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  return table;
}

// Orders a code against a rule, whose first word is its code.
int grammar_compare(uint32_t code, const void* rule);

// The containers at whose end the walk resumes when a box inside them reaches beyond the file.
inline constexpr Code zmp4fd_handlers_containr_fcc[] = {"moov", "trak", "mdia", "minf", "sinf",
                                                        "mfra", "stbl", "encv", "enca", "schi"};

// The index of a code, or -1.
int zmp4fd_search_fcc(uint32_t code, std::span<const Code> list);

// The boxes that the walk is inside of, the innermost on top. Its room is fixed, so that nesting, which
// the file decides, needs no memory.
struct zmp4fd_cstack {
  struct Entry {
    int64_t end;
    int64_t resume_at;  // the end of the innermost listed container; 0 outside them
  };
  static constexpr size_t max_depth = 64;

  std::array<Entry, max_depth> entries;
  size_t depth = 0;
};

[[nodiscard]] bool zmp4fd_cstack_push(zmp4fd_cstack& stack, zmp4fd_cstack::Entry entry);
const zmp4fd_cstack::Entry* zmp4fd_cstack_top(const zmp4fd_cstack& stack);
void zmp4fd_cstack_pop(zmp4fd_cstack& stack);
// Leaves the boxes that end at or before `position`.
void zmp4fd_parse_containr_end(zmp4fd_cstack& stack, int64_t position);

// The steps of zmp4fd_parse. Each that returns a bool ends the walk with false.
class BoxWalk {
 public:
  BoxWalk(BufferedFile& file, int64_t file_size) : file_(file), file_size_(file_size) {}

  // Moves to the next place that has room for a box.
  bool find_box();
  // Reads size and type. A box that reaches beyond the file is reported by `fits`.
  bool read_header(Box& box, bool& fits);
  bool abandon_container(const Box& box);
  bool pass_over(const Box& box);
  // Reads the rest of the header.
  bool enter(Box& box, BoxForm form);
  bool leave(const Box& box, BoxForm form);

 private:
  BufferedFile& file_;
  int64_t file_size_;
  zmp4fd_cstack open_boxes_;
  int unlisted_boxes_ = 0;
};

// Walks from the file's position until the file ends, a box is damaged, a handler fails, or
// context.goes_on_at(position) is false before a box. What the handlers have stored stays. Returns false when
// a handler ran out of memory.
template <typename Context, size_t Size>
bool zmp4fd_parse(const std::array<BoxRule<Context>, Size>& rules, BufferedFile& file, int64_t file_size,
                  Context& context) {
  BoxWalk walk(file, file_size);
  bool has_run_out_of_memory = false;
  const auto visit_box = [&] {
    Box box{{}, file, &has_run_out_of_memory};
    bool fits = false;
    if (!walk.read_header(box, fits)) return false;
    if (!fits) return walk.abandon_container(box);
    const auto* rule = static_cast<const BoxRule<Context>*>(
        zmp4f_bsearch(rules.data(), Size, sizeof rules[0], box.code, grammar_compare));
    if (!rule) return walk.pass_over(box);
    return walk.enter(box, rule->form) && (!rule->handler || rule->handler(box, context)) &&
           walk.leave(box, rule->form);
  };
  while (walk.find_box() && context.goes_on_at(file.getpos()) && visit_box()) {
  }
  return !has_run_out_of_memory;
}

}  // namespace vemo::mp4
