#include "win/globalmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

// A handle points at a small header that never moves; the data block behind
// it may. The magic word tells live handles from freed or foreign pointers;
// freed headers are poisoned before release.
struct GlobalBlock {
  uint32_t magic;
  std::atomic<int> locks;
  std::mutex mutex;
  void* data;
  size_t size;
};

namespace {

constexpr uint32_t kLiveMagic = 0x474D454Du;  // "GMEM"
constexpr uint32_t kDeadMagic = 0xDEADBEEFu;

bool Valid(HGLOBAL h) { return h != nullptr && h->magic == kLiveMagic; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  void* data = nullptr;
  if (bytes != 0) {
    data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (data == nullptr) return nullptr;
  }
  auto* h = new (std::nothrow) GlobalBlock;
  if (h == nullptr) {
    std::free(data);
    return nullptr;
  }
  h->magic = kLiveMagic;
  h->locks.store(0);
  h->data = data;
  h->size = bytes;
  return h;
}

void* GlobalLock(HGLOBAL h) {
  if (!Valid(h)) return nullptr;
  std::lock_guard lock(h->mutex);
  if (h->data == nullptr) return nullptr;
  h->locks.fetch_add(1);
  return h->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
  if (!Valid(h)) return FALSE;
  std::lock_guard lock(h->mutex);
  int n = h->locks.load();
  if (n <= 0) return FALSE;
  h->locks.store(n - 1);
  return n - 1 > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL h) {
  if (!Valid(h)) return 0;
  std::lock_guard lock(h->mutex);
  return h->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, UINT flags) {
  if (!Valid(h)) return nullptr;
  std::lock_guard lock(h->mutex);
  if (bytes == h->size) return h;
  // A locked block may not move: it only shrinks, in place.
  if (h->locks.load() > 0) {
    if (bytes > h->size || bytes == 0) return nullptr;
    h->size = bytes;
    return h;
  }
  if (bytes == 0) {
    std::free(h->data);
    h->data = nullptr;
    h->size = 0;
    return h;
  }
  void* data = std::realloc(h->data, bytes);
  if (data == nullptr) return nullptr;
  if ((flags & GMEM_ZEROINIT) && bytes > h->size)
    std::memset(static_cast<char*>(data) + h->size, 0, bytes - h->size);
  h->data = data;
  h->size = bytes;
  return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  if (!Valid(h)) return h;
  {
    std::lock_guard lock(h->mutex);
    h->magic = kDeadMagic;
    std::free(h->data);
    h->data = nullptr;
    h->size = 0;
  }
  delete h;
  return nullptr;
}
