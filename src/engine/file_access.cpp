// The zcmn_mfal table over a file descriptor.

#include "vemo/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/memory.h"

namespace vemo::engine {
namespace {

constexpr int failed = -1;

// The handle that the table's functions pass around points to one of these. It owns the
// descriptor: destruction closes it, and -1 means there is nothing to close.
struct Descriptor {
  int number = -1;
  ~Descriptor() {
    if (number != -1) ::close(number);
  }
};

int descriptor_of(void* handle) { return static_cast<Descriptor*>(handle)->number; }

// A signal must not look like the end of the file or a failure.
template <typename Call>
int32_t uninterrupted(Call call) {
  for (;;) {
    const auto result = static_cast<int32_t>(call());
    // errno counts only when the call returned -1, since a successful call may leave an old EINTR
    // in it.
    if (result != -1 || errno != EINTR) return result;
  }
}

// Only a regular file has a size, positions and an end. The open itself must not wait: without O_NONBLOCK,
// opening a named pipe blocks until a writer appears, perhaps forever. Reads then block as usual.
bool is_regular_file(int descriptor) {
  struct stat status = {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // F_SETFL replaces the whole set of flags, so the present ones are read first and only
  // O_NONBLOCK is dropped.
  const int flags = fcntl(descriptor, F_GETFL);
  return flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void* vemo_mfal_open(const zcmn_mfal* table, int32_t mode) {
  Owned<Descriptor> descriptor = make_owned<Descriptor>();
  if (!descriptor) return nullptr;
  const int access = (mode & ZCMN_MFAL_CREATE) ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
  descriptor->number =
      uninterrupted([&] { return ::open(table->path, access | O_LARGEFILE | O_CLOEXEC | O_NONBLOCK, 0644); });
  // On either failure the owner goes out of scope, which closes a descriptor that did open, for
  // instance that of a directory.
  if (descriptor->number == -1 || !is_regular_file(descriptor->number)) return nullptr;
  return descriptor.release();
}

void vemo_mfal_close(void* handle) { const Owned<Descriptor> descriptor(static_cast<Descriptor*>(handle)); }

int32_t vemo_mfal_read(void* handle, void* buffer, uint32_t length) {
  // A larger count would not fit the result, so a request for 3,000,000,000 bytes reads at most
  // 2,147,483,647. Callers must expect short reads.
  return uninterrupted(
      [&] { return ::read(descriptor_of(handle), buffer, std::min<uint32_t>(length, INT32_MAX)); });
}

int32_t vemo_mfal_write(void* handle, const void* buffer, uint32_t length) {
  return uninterrupted(
      [&] { return ::write(descriptor_of(handle), buffer, std::min<uint32_t>(length, INT32_MAX)); });
}

int vemo_mfal_tell(void* handle, int64_t* position) {
  const int64_t result = lseek64(descriptor_of(handle), 0, SEEK_CUR);
  if (result < 0) return failed;
  *position = result;
  return 0;
}

int vemo_mfal_seek(void* handle, const int64_t* position) {
  return lseek64(descriptor_of(handle), *position, SEEK_SET) < 0 ? failed : 0;
}

int vemo_mfal_skip(void* handle, const int64_t* distance) {
  // Only forward moves are accepted. A distance of zero or less fails before the seek, so the
  // position stays put.
  return *distance < 1 || lseek64(descriptor_of(handle), *distance, SEEK_CUR) < 0 ? failed : 0;
}

// The size is found by seeking to the end, after which the old position is restored. No other
// thread may read through the same handle meanwhile, as it would start at the end.
int vemo_mfal_size(void* handle, int64_t* size) {
  int64_t position = 0;
  if (vemo_mfal_tell(handle, &position) != 0) return failed;
  const int64_t end = lseek64(descriptor_of(handle), 0, SEEK_END);
  if (end < 0) return failed;
  *size = end;
  return vemo_mfal_seek(handle, &position);
}

}  // namespace
}  // namespace vemo::engine

using namespace vemo;
using namespace vemo::engine;

int zcmn_mfal_init(zcmn_mfal* table, const char* path) {
  if (!table) return failed;
  *table = {};
  if (!path) return failed;
  const size_t length = strnlen(path, ZCMN_MFAL_PATH_SIZE);
  Buffer<char> copy;
  // A length equal to ZCMN_MFAL_PATH_SIZE means that no terminator was found within the limit. The
  // table stays cleared on failure.
  if (length == ZCMN_MFAL_PATH_SIZE || !copy.allocate(ZCMN_MFAL_PATH_SIZE)) return failed;
  std::copy_n(path, length, copy.data());
  *table = {vemo_mfal_open, vemo_mfal_close, vemo_mfal_read, vemo_mfal_write, vemo_mfal_tell,
            vemo_mfal_seek, vemo_mfal_skip,  vemo_mfal_size, copy.release()};
  return 0;
}

void zcmn_mfal_deinit(zcmn_mfal* table) {
  if (!table) return;
  PlainHeap::release(table->path);
  *table = {};
}
