// Movable global-memory handles, as the OCR side passes images between
// modules. A handle stays valid until freed; its block may move on realloc
// while it is not locked. Handles are checked: a stale or foreign handle makes
// the call fail instead of touching memory.
#pragma once

#include <cstddef>

#include "win/types.h"

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Size 0 gives a valid handle whose lock returns null (a discarded block).
VX_EXPORT HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Null for a bad handle or an empty block; counts locks.
VX_EXPORT void* GlobalLock(HGLOBAL h);
// FALSE once the lock count is back to 0 (or for a bad handle).
VX_EXPORT BOOL GlobalUnlock(HGLOBAL h);
// 0 for a bad handle.
VX_EXPORT size_t GlobalSize(HGLOBAL h);
// Resizes in place or moves the block (never while locked unless the size
// shrinks); GMEM_ZEROINIT clears the new tail. Null on failure, the old block
// staying as it was.
VX_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, UINT flags);
// Null on success, the handle itself on failure.
VX_EXPORT HGLOBAL GlobalFree(HGLOBAL h);

namespace win {

// Owns a global-memory handle; frees it unless released.
class GlobalHandle {
 public:
  GlobalHandle() = default;
  explicit GlobalHandle(HGLOBAL h) : h_(h) {}
  GlobalHandle(const GlobalHandle&) = delete;
  GlobalHandle& operator=(const GlobalHandle&) = delete;
  GlobalHandle(GlobalHandle&& o) noexcept : h_(o.release()) {}
  GlobalHandle& operator=(GlobalHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~GlobalHandle() { reset(); }

  HGLOBAL get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  HGLOBAL release() {
    HGLOBAL h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HGLOBAL h = nullptr) {
    if (h_ != nullptr && h_ != h) GlobalFree(h_);
    h_ = h;
  }

 private:
  HGLOBAL h_ = nullptr;
};

// Holds a lock on a handle for a scope.
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL h) : h_(h), p_(GlobalLock(h)) {}
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  ~GlobalLockGuard() {
    if (p_ != nullptr) GlobalUnlock(h_);
  }
  void* get() const { return p_; }
  template <class T>
  T* as() const {
    return static_cast<T*>(p_);
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  HGLOBAL h_;
  void* p_;
};

}  // namespace win
