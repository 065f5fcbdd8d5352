/*
 * Moves a file position forward from box to box and keeps a stack of the boxes it is inside of.
 * The walk finds a place with room for a header, reads it, and either passes over the box, or
 * enters it, lets its handler run and leaves it. Boxes that hold others are pushed on entry and
 * popped once the position reaches their end. The same stack tells where to resume when a box
 * claims more bytes than the file has.
 */
#include "mp4/reader/box_walk.h"

namespace vemo::mp4 {
namespace {

constexpr uint32_t size_reaches_file_end = 0;
constexpr size_t longest_size_and_type = 16;
constexpr size_t longest_header_rest = 20;  // usertype, version and flags
constexpr int max_unlisted_boxes = 8193;

}  // namespace

ByteReader Box::head() const {
  return ByteReader(file.peek(std::min<uint64_t>(payload_size(), BufferedFile::block_size)));
}

Buffer<uint8_t> zmp4fd_read_box_payload(const Box& box) {
  Buffer<uint8_t> payload;
  if (box.payload_size() > INT32_MAX || !box.took(payload.allocate(box.payload_size()))) return {};
  if (box.file.read(payload) != payload.size()) return {};
  return payload;
}

int grammar_compare(uint32_t code, const void* rule) {
  const auto listed = load_le<uint32_t>(rule);
  // A plain difference would wrap: 5 against 9 gives -1 here, but 4294967292 in unsigned 32 bits.
  return (code > listed) - (code < listed);
}

int zmp4fd_search_fcc(uint32_t code, std::span<const Code> list) {
  const auto found = std::find(list.begin(), list.end(), code);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool zmp4fd_cstack_push(zmp4fd_cstack& stack, zmp4fd_cstack::Entry entry) {
  if (stack.depth == zmp4fd_cstack::max_depth) return false;
  stack.entries[stack.depth++] = entry;
  return true;
}

const zmp4fd_cstack::Entry* zmp4fd_cstack_top(const zmp4fd_cstack& stack) {
  return stack.depth == 0 ? nullptr : &stack.entries[stack.depth - 1];
}

void zmp4fd_cstack_pop(zmp4fd_cstack& stack) {
  if (stack.depth > 0) --stack.depth;
}

void zmp4fd_parse_containr_end(zmp4fd_cstack& stack, int64_t position) {
  while (stack.depth > 0 && stack.entries[stack.depth - 1].end <= position) zmp4fd_cstack_pop(stack);
}

// QuickTime closes some boxes with four zero bytes, which would read as a box up to the file's end.
bool BoxWalk::find_box() {
  for (;;) {
    const int64_t position = file_.getpos();
    if (position >= file_size_ - box_header_size) return false;
    zmp4fd_parse_containr_end(open_boxes_, position);
    const zmp4fd_cstack::Entry* inner = zmp4fd_cstack_top(open_boxes_);
    if (!inner || inner->end - position >= box_header_size) return true;
    // With an end at 1000 and the position at 996, the walk jumps to 1000, and the next round pops
    // that box. The end lies ahead of the position, so the loop gets on.
    if (!file_.setpos(inner->end)) return false;
  }
}

bool BoxWalk::read_header(Box& box, bool& fits) {
  box.start = file_.getpos();
  const auto room = static_cast<uint64_t>(file_size_ - box.start);
  ByteReader fields(file_.peek(longest_size_and_type));
  const uint32_t size_field = fields.u32be();
  box.code = fields.u32le();
  uint64_t size = size_field == size_reaches_file_end ? room : size_field;
  uint32_t header_size = box_header_size;
  if (size_field == size_is_large) {
    size = fields.u64be();
    header_size += sizeof size;
  }
  // A size shorter than the header, such as 5, would put the end before the payload and could keep
  // the walk from moving on.
  if (!fields.ok() || size < header_size) return false;
  // Compared with the room before it is added to the start, as a 64-bit size could overflow the
  // sum.
  fits = size <= room;
  box.payload_start = box.start + header_size;
  box.end = fits ? box.start + static_cast<int64_t>(size) : file_size_;
  return true;
}

bool BoxWalk::abandon_container(const Box& box) {
  const zmp4fd_cstack::Entry* inner = zmp4fd_cstack_top(open_boxes_);
  // A place to resume at must lie ahead, which 0, the value outside listed containers, never does.
  return inner && inner->resume_at > box.start && file_.setpos(inner->resume_at);
}

bool BoxWalk::pass_over(const Box& box) {
  return unlisted_boxes_++ < max_unlisted_boxes && file_.setpos(box.end);
}

bool BoxWalk::enter(Box& box, BoxForm form) {
  file_.setpos(box.payload_start);
  const Bytes rest = file_.peek(std::min<uint64_t>(box.payload_size(), longest_header_rest));
  ByteReader fields(rest);
  if (box.code == fourcc("uuid")) read_array(fields, box.usertype);
  if (form.is_full) {
    box.version = fields.u8();
    box.flags = fields.u24be();
  }
  if (!fields.ok()) return false;
  // For a full box other than `uuid` with a long payload, 20 bytes are peeked, 16 remain, and the
  // payload starts 4 later.
  box.payload_start += static_cast<int64_t>(rest.size() - fields.remaining());
  file_.setpos(box.payload_start);
  if (form.skips_to_end) return true;

  const zmp4fd_cstack::Entry* outer = zmp4fd_cstack_top(open_boxes_);
  const bool is_listed = zmp4fd_search_fcc(box.code, zmp4fd_handlers_containr_fcc) >= 0;
  const int64_t inherited = outer ? outer->resume_at : 0;
  // An unlisted box passes on its parent's place, so the walk resumes at the end of the nearest
  // listed container.
  return zmp4fd_cstack_push(open_boxes_, {box.end, is_listed ? box.end : inherited});
}

// Whatever a handler did, the walk only moves forward.
bool BoxWalk::leave(const Box& box, BoxForm form) {
  const int64_t position = file_.getpos();
  if (position < box.payload_start || file_.at_end()) return false;
  return !form.skips_to_end || position >= box.end || file_.setpos(box.end);
}

}  // namespace vemo::mp4
