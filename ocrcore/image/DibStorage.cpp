// DibBlock kinds and the storage pick of DibAllocStorage. The temporary-file
// kind maps a private file in the user's temp folder that is unlinked as
// soon as it is mapped, so nothing is left behind even after a crash.
#include "image/DibStorage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "win/paths.h"

namespace ocr {
namespace {

// Provides the memory an image lives in, from global memory, an anonymous mapping or a mapped
// temporary file. DibAllocStorage chooses the kind and lays out header and pixels in one block or
// two, and DibBlock owns each piece and gives it back the way it was obtained. A block holds
// either a locked handle or a mapping, and Reset tells them apart by handle_ and mapped_. New
// blocks of all kinds start zero-filled.
constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kSystemVolumeReserveMiB = 100;
constexpr uint64_t kOtherVolumeReserveMiB = 10;

bool IsGlobalKind(int32_t kind) {
  return kind == kStorageFixed || kind == kStorageMovable || kind == kStorageFixedHeap;
}

// A mapping of `bytes` zero bytes backed by a private, already unlinked
// file in the temp folder, with its blocks reserved so that a full disk
// cannot fault a later write.
void* MapTempFile(size_t bytes, size_t* mapped) {
  const std::string folder = win::TempFolder();
  struct statvfs vfs;
  if (statvfs(folder.c_str(), &vfs) != 0) return nullptr;
  struct stat folderStat, rootStat;
  // Equal device numbers mean the temp folder shares the root volume. If either stat call fails,
  // the smaller reserve applies.
  const bool systemVolume = stat(folder.c_str(), &folderStat) == 0 &&
                            stat("/", &rootStat) == 0 && folderStat.st_dev == rootStat.st_dev;
  const uint64_t freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (!TempFileSpaceAllows(freeBytes, bytes, systemVolume)) return nullptr;

  std::string name = win::JoinPath(folder, "~scTempXXXXXX");
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The open descriptor, and later the mapping, keep the file's storage alive without its name.
  unlink(name.c_str());
  void* p = MAP_FAILED;
  // posix_fallocate returns the error itself, 0 for success. It also extends the new file to its
  // full length, which the mapping needs: touching pages past the end of a file raises a bus
  // error.
  if (posix_fallocate(fd, 0, static_cast<off_t>(bytes)) == 0)
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  *mapped = bytes;
  return p;
}

}  // namespace

bool TempFileSpaceAllows(uint64_t freeBytes, uint64_t requestBytes, bool systemVolume) {
  const uint64_t freeMiB = freeBytes / kMiB;
  // The request is rounded up and the free space down. On the system volume, 1.5 MiB counts as 2,
  // so 102 MiB free is refused (100 is not above 100) and 103 is enough.
  const uint64_t requestMiB = (requestBytes + kMiB - 1) / kMiB;
  const uint64_t reserve = systemVolume ? kSystemVolumeReserveMiB : kOtherVolumeReserveMiB;
  // The first comparison keeps the unsigned subtraction from wrapping.
  return freeMiB > requestMiB && freeMiB - requestMiB > reserve;
}

DibBlock& DibBlock::operator=(DibBlock&& o) noexcept {
  // Without this test, self-assignment would free the block and then keep nothing. The source is
  // emptied below so that only one object releases the memory.
  if (this != &o) {
    Reset();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    mapped_ = std::exchange(o.mapped_, 0);
    kind_ = std::exchange(o.kind_, kStorageAuto);
    handle_ = std::exchange(o.handle_, nullptr);
  }
  return *this;
}

DibBlock DibBlock::Allocate(int32_t kind, size_t bytes) {
  DibBlock b;
  if (bytes == 0) return b;
  if (IsGlobalKind(kind)) {
    const UINT flags = (kind == kStorageMovable ? GMEM_MOVEABLE : GMEM_FIXED) | GMEM_ZEROINIT;
    HGLOBAL h = GlobalAlloc(flags, bytes);
    if (h == nullptr) return b;
    return Adopt(h, kind);
  }
  void* p = MAP_FAILED;
  if (kind == kStorageVirtual) {
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return b;
    b.mapped_ = bytes;
  } else if (kind == kStorageTempFile) {
    p = MapTempFile(bytes, &b.mapped_);
    if (p == nullptr) return b;
  } else {
    return b;
  }
  b.data_ = static_cast<uint8_t*>(p);
  b.size_ = bytes;
  b.kind_ = kind;
  return b;
}

// Takes over the handle even on failure: one that cannot be locked is freed and an empty block
// returned. The kind is only recorded, not checked against the handle.
DibBlock DibBlock::Adopt(HGLOBAL handle, int32_t kind) {
  DibBlock b;
  void* p = GlobalLock(handle);
  if (p == nullptr) {
    GlobalFree(handle);
    return b;
  }
  b.data_ = static_cast<uint8_t*>(p);
  // GlobalSize may be larger than the size asked for.
  b.size_ = GlobalSize(handle);
  b.kind_ = kind;
  b.handle_ = handle;
  return b;
}

// Hands the memory to the caller unlocked and leaves this block empty, so Reset will not free it.
// A mapped block has no handle: the result is null and the block keeps its mapping.
HGLOBAL DibBlock::ReleaseHandle() {
  if (handle_ == nullptr) return nullptr;
  GlobalUnlock(handle_);
  HGLOBAL h = std::exchange(handle_, nullptr);
  data_ = nullptr;
  size_ = 0;
  kind_ = kStorageAuto;
  return h;
}

void DibBlock::Reset() {
  if (handle_ != nullptr) {
    GlobalUnlock(handle_);
    GlobalFree(handle_);
  } else if (mapped_ != 0) {
    munmap(data_, mapped_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
  kind_ = kStorageAuto;
  handle_ = nullptr;
}

bool DibAllocStorage(DibStorage& storage, uint32_t headerBytes, uint32_t bitsBytes,
                     int32_t preferredKind, bool contiguous) {
  // Releases whatever the storage held before, so earlier pointers into it become invalid even if
  // this call fails.
  storage = DibStorage{};
  if (headerBytes < sizeof(BITMAPINFOHEADER)) return false;
  const size_t pixelBytes = bitsBytes;
  // Widened before adding, since two 32-bit sizes could wrap.
  const size_t firstBytes = contiguous ? size_t{headerBytes} + pixelBytes : pixelBytes;
  // A kind asked for by name is tried alone. Automatic choice tries the heap for small images,
  // then an anonymous mapping, then a temporary file; small is judged by the pixels, not by the
  // header.
  auto pick = [&](size_t bytes) -> DibBlock {
    if (preferredKind != kStorageAuto) return DibBlock::Allocate(preferredKind, bytes);
    if (pixelBytes < kSmallBlockBytes) {
      DibBlock b = DibBlock::Allocate(kStorageFixedHeap, bytes);
      if (b) return b;
    }
    DibBlock b = DibBlock::Allocate(kStorageVirtual, bytes);
    if (b) return b;
    return DibBlock::Allocate(kStorageTempFile, bytes);
  };
  if (contiguous) {
    storage.headerBlock = pick(firstBytes);
    if (!storage.headerBlock) return false;
    storage.bits = storage.headerBlock.data() + headerBytes;
    storage.kind = storage.headerBlock.kind();
  } else {
    // In the split layout the header is a fixed global block whatever kind was preferred; the
    // preference applies to the pixels.
    storage.headerBlock = DibBlock::Allocate(kStorageFixed, headerBytes);
    if (!storage.headerBlock) return false;
    // Allocate returns an empty block for zero bytes, which would look like a failure, so an image
    // without pixels skips it.
    if (pixelBytes != 0) {
      storage.bitsBlock = pick(pixelBytes);
      if (!storage.bitsBlock) {
        // Frees the header too, so a failed call leaves no half-built storage.
        storage.headerBlock.Reset();
        return false;
      }
      storage.bits = storage.bitsBlock.data();
      storage.kind = storage.bitsBlock.kind();
    } else {
      storage.kind = storage.headerBlock.kind();
    }
  }
  storage.header = reinterpret_cast<BITMAPINFOHEADER*>(storage.headerBlock.data());
  storage.headerBytes = headerBytes;
  storage.bitsBytes = bitsBytes;
  storage.contiguous = contiguous ? 1 : 0;
  return true;
}

}  // namespace ocr
