// Pixel memory of DibImage: global-memory blocks, committed virtual memory or
// a private memory-mapped temporary file, picked by size or by request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win/dib.h"
#include "win/globalmem.h"

namespace ocr {

// How a block was obtained.
enum DibStorageKind : int32_t {
  kStorageAuto = 0,       // as a preference: pick by size; as a kind: none
  kStorageFixed = 1,      // fixed global memory
  kStorageMovable = 2,    // movable global memory, kept locked
  kStorageFixedHeap = 3,  // fixed global memory (the small-block pick)
  kStorageVirtual = 4,    // committed virtual memory
  kStorageTempFile = 5,   // memory-mapped temporary file
};

// Pixel memory below this size comes from the global heap.
inline constexpr size_t kSmallBlockBytes = 0x100000;

// One zero-filled block of memory of a given kind; freed with the object.
class DibBlock {
 public:
  DibBlock() = default;
  DibBlock(const DibBlock&) = delete;
  DibBlock& operator=(const DibBlock&) = delete;
  DibBlock(DibBlock&& o) noexcept { *this = std::move(o); }
  DibBlock& operator=(DibBlock&& o) noexcept;
  ~DibBlock() { Reset(); }

  // A block of exactly `kind` (never kStorageAuto); empty on failure.
  static DibBlock Allocate(int32_t kind, size_t bytes);
  // Takes a global handle, locked for the life of the block.
  static DibBlock Adopt(HGLOBAL handle, int32_t kind);

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  int32_t kind() const { return kind_; }
  explicit operator bool() const { return data_ != nullptr; }
  // The global handle behind a block of kind 1 to 3, unlocked and no longer
  // owned; null for other kinds.
  HGLOBAL ReleaseHandle();
  void Reset();

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
  int32_t kind_ = kStorageAuto;
  HGLOBAL handle_ = nullptr;
};

// Header (with its colour table) and pixels of one image.
struct DibStorage {
  BITMAPINFOHEADER* header = nullptr;
  uint8_t* bits = nullptr;
  uint32_t headerBytes = 0;
  uint32_t bitsBytes = 0;
  int32_t kind = kStorageAuto;
  int32_t contiguous = 0;
  bool wrapped = false;  // the header block is a caller's handle used in place
  DibBlock headerBlock;  // owns header and, when contiguous, the pixels
  DibBlock bitsBlock;    // the pixels' own block when not contiguous
};

// Allocates header and pixel memory: the preferred kind only, or, without
// one, fixed global memory below 1 MiB, else virtual memory, else a
// temporary file. False when nothing could be had.
bool DibAllocStorage(DibStorage& storage, uint32_t headerBytes, uint32_t bitsBytes,
                     int32_t preferredKind, bool contiguous);

// Whether a temporary file of `requestBytes` may be made on a volume with
// `freeBytes` free: more than 100 MiB must stay free on the system volume,
// more than 10 MiB on any other.
bool TempFileSpaceAllows(uint64_t freeBytes, uint64_t requestBytes, bool systemVolume);

}  // namespace ocr
