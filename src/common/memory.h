// Ownership of heap memory. Every allocation can fail and says so; nothing here throws.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "vemo/memory.h"

namespace vemo {

// Where readers and the engine take their memory.
struct PlainHeap {
  static constexpr size_t alignment = alignof(std::max_align_t);
  static void* allocate_zeroed(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
  static void release(void* block) { std::free(block); }
};

// Where decoders take theirs.
struct AlignedHeap {
  static constexpr size_t alignment = 32;
  static void* allocate_zeroed(size_t bytes);
  static void release(void* block) { zcmn_mfree_align32(block); }
};

template <typename Heap>
struct HeapDeleter {
  template <typename T>
  void operator()(T* object) const {
    object->~T();
    Heap::release(object);
  }
};

// One object on the heap. A C handle is `make_owned<T>().release()`, and is deleted by adopting it again.
template <typename T, typename Heap = PlainHeap>
using Owned = std::unique_ptr<T, HeapDeleter<Heap>>;

template <typename T>
using AlignedOwned = Owned<T, AlignedHeap>;

// Null when there is no memory.
template <typename T, typename Heap = PlainHeap, typename... Arguments>
[[nodiscard]] Owned<T, Heap> make_owned(Arguments&&... arguments) {
  static_assert(alignof(T) <= Heap::alignment);
  void* block = Heap::allocate_zeroed(sizeof(T));
  return Owned<T, Heap>(block ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr);
}

template <typename T, typename... Arguments>
[[nodiscard]] AlignedOwned<T> make_aligned(Arguments&&... arguments) {
  return make_owned<T, AlignedHeap>(std::forward<Arguments>(arguments)...);
}

// An array on the heap; empty until allocated. Converts to std::span.
template <typename T, typename Heap = PlainHeap>
class Buffer {
 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept { swap(other); }
  Buffer& operator=(Buffer&& other) noexcept {
    Buffer(std::move(other)).swap(*this);
    return *this;
  }
  ~Buffer() { reset(); }

  // Replaces the contents with `count` zeroed elements. A failure leaves the buffer empty. The count is 64
  // bits wide so that a size from a file is refused, not cut short, on a 32-bit processor.
  [[nodiscard]] bool allocate(uint64_t count) {
    static_assert(alignof(T) <= Heap::alignment);
    reset();
    if (count > PTRDIFF_MAX / sizeof(T)) return false;
    data_ = static_cast<T*>(Heap::allocate_zeroed(static_cast<size_t>(count) * sizeof(T)));
    if (!data_) return false;
    size_ = static_cast<size_t>(count);
    if constexpr (!std::is_trivial_v<T>) std::uninitialized_value_construct_n(data_, size_);
    return true;
  }

  // Replaces the contents with a copy of `source`.
  [[nodiscard]] bool assign(std::span<const T> source) {
    if (!allocate(source.size())) return false;
    std::copy(source.begin(), source.end(), data_);
    return true;
  }

  // Keeps the elements that fit and zeroes the new ones. A failure changes nothing.
  [[nodiscard]] bool resize(uint64_t count) {
    Buffer resized;
    if (!resized.allocate(count)) return false;
    std::move(data_, data_ + std::min(size_, resized.size_), resized.data_);
    swap(resized);
    return true;
  }

  // Moves the elements from `count` on to the front and forgets the others. The block keeps its size.
  void drop_front(size_t count) {
    static_assert(std::is_trivial_v<T>);
    size_ -= count;
    std::memmove(data_, data_ + count, size_ * sizeof(T));
  }

  // Forgets the elements from `count` on. The block keeps its size.
  void shrink_to(size_t count) {
    static_assert(std::is_trivial_v<T>);
    size_ = std::min(size_, count);
  }

  void reset() {
    std::destroy_n(data_, std::exchange(size_, 0));
    Heap::release(std::exchange(data_, nullptr));
  }

  // Hands the block over to a C record, whose owner must return it to the heap.
  [[nodiscard]] T* release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

  void swap(Buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  const T* begin() const { return data_; }
  T* end() { return data_ + size_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }
  std::span<T> span() { return {data_, size_}; }
  std::span<const T> span() const { return {data_, size_}; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

template <typename T>
using AlignedBuffer = Buffer<T, AlignedHeap>;

// An array that grows at its end.
template <typename T, typename Heap = PlainHeap>
class Vector {
 public:
  Vector() = default;
  Vector(Vector&& other) noexcept { *this = std::move(other); }
  Vector& operator=(Vector&& other) noexcept {
    storage_ = std::move(other.storage_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  [[nodiscard]] bool reserve(uint64_t count) {
    return count <= storage_.size() || storage_.resize(std::max<uint64_t>({count, 2 * uint64_t{size_}, 8}));
  }

  [[nodiscard]] bool push_back(T value) {
    if (!reserve(uint64_t{size_} + 1)) return false;
    storage_[size_++] = std::move(value);
    return true;
  }

  [[nodiscard]] bool append(std::span<const T> values) {
    if (!reserve(uint64_t{size_} + values.size())) return false;
    std::copy(values.begin(), values.end(), end());
    size_ += values.size();
    return true;
  }

  // Drops the elements from `count` on, and keeps the room.
  void truncate(size_t count) {
    while (size_ > count) storage_[--size_] = T();
  }
  void clear() { truncate(0); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return storage_.data(); }
  const T* data() const { return storage_.data(); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size_; }
  const T* end() const { return data() + size_; }
  T& back() { return storage_[size_ - 1]; }
  const T& back() const { return storage_[size_ - 1]; }
  T& operator[](size_t index) { return storage_[index]; }
  const T& operator[](size_t index) const { return storage_[index]; }
  std::span<T> span() { return {data(), size_}; }
  std::span<const T> span() const { return {data(), size_}; }

 private:
  Buffer<T, Heap> storage_;
  size_t size_ = 0;
};

}  // namespace vemo
