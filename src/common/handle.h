// What the opaque handles of the C interface have in common.
#pragma once

#include <cstdint>
#include <memory>

#include "common/memory.h"

namespace vemo {

// A handle's magic word: the first character is the most significant byte.
consteval uint32_t magic_word(const char (&text)[5]) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = word << 8 | static_cast<uint8_t>(text[i]);
  return word;
}

// The base of a handle type: `struct zwavd_ctx : Handle<magic_word("WAVD")> { ... };`
template <uint32_t Magic>
struct Handle {
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { magic = 0; }

  volatile uint32_t magic = Magic;  // volatile, or the store in the destructor would be optimised away
  const void* self = this;
};

template <uint32_t Magic>
bool is_valid(const Handle<Magic>* handle) {
  return handle && handle->magic == Magic;
}

// The body of a delete function. Null and foreign handles are ignored.
template <typename Heap = PlainHeap, typename T>
void delete_handle(T* handle) {
  if (is_valid(handle)) HeapDeleter<Heap>()(handle);
}

// Stores a result through an optional out parameter.
template <typename T, typename Value>
void store(T* destination, const Value& value) {
  if (destination) *destination = static_cast<T>(value);
}

// The end of a create function: reports `result`, and hands the object to the caller if that is 0.
template <typename T, typename Deleter>
T* finish_create(std::unique_ptr<T, Deleter> handle, int result, int32_t* error) {
  store(error, result);
  return result == 0 ? handle.release() : nullptr;
}

// Owns a handle of the C interface, from the caller's side: `Scoped<zwavd_ctx, zwavd_delete> reader;`
template <auto Delete>
struct DeleteWith {
  void operator()(auto* handle) const { Delete(handle); }
};

template <typename T, auto Delete>
using Scoped = std::unique_ptr<T, DeleteWith<Delete>>;

}  // namespace vemo
