// Storage kinds of image memory: the size-based pick, each kind on request,
// and the private temporary file with its free-space rule.
#include "image/DibStorage.h"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "image/DibImage.h"
#include "testsupport/TempDir.h"

namespace ocr {
namespace {

TEST(DibStorageTest, PicksByPixelSize) {
  DibStorage small, large;
  ASSERT_TRUE(DibAllocStorage(small, 40, kSmallBlockBytes - 1, kStorageAuto, true));
  EXPECT_EQ(small.kind, kStorageFixedHeap);
  ASSERT_TRUE(DibAllocStorage(large, 40, kSmallBlockBytes, kStorageAuto, true));
  EXPECT_EQ(large.kind, kStorageVirtual);
  EXPECT_EQ(large.bits, reinterpret_cast<uint8_t*>(large.header) + 40);
  EXPECT_EQ(large.bits[kSmallBlockBytes - 1], 0);  // zero-filled
}

TEST(DibStorageTest, EveryKindServesAnImage) {
  testsupport::TempDir tmp;
  testsupport::ScopedEnv env("TMPDIR", tmp.path());
  for (int32_t kind : {kStorageFixed, kStorageMovable, kStorageFixedHeap, kStorageVirtual,
                       kStorageTempFile}) {
    for (bool contiguous : {true, false}) {
      DibPtr img = DibCreate(kDibRgb24, 300, 200, nullptr, 0, 0, 0, kind, contiguous);
      ASSERT_TRUE(img) << kind;
      EXPECT_EQ(img->storage.kind, kind);
      EXPECT_EQ(img->storage.contiguous, contiguous ? 1 : 0);
      img->Row(199)[899] = 7;
      HGLOBAL h = DibToHandle(std::move(img));
      ASSERT_NE(h, nullptr);
      DibPtr back = DibWrapHandle(h);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->Row(199)[899], 7);
    }
  }
  // The temporary file was unlinked as soon as it was mapped.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(DibStorageTest, TempFilesKeepSpaceFree) {
  constexpr uint64_t MiB = 1024 * 1024;
  struct Case {
    uint64_t freeBytes, request;
    bool system, allowed;
  } cases[] = {
      {200 * MiB, 89 * MiB, false, true},   // 111 left
      {200 * MiB, 90 * MiB, false, true},   // 110 left
      {100 * MiB, 90 * MiB, false, false},  // 10 left: not more than 10
      {100 * MiB, 89 * MiB, false, true},   // 11 left
      {200 * MiB, 100 * MiB, true, false},  // 100 left on the system volume
      {200 * MiB, 99 * MiB, true, true},
      {50 * MiB, 60 * MiB, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TempFileSpaceAllows(c.freeBytes, c.request, c.system), c.allowed)
        << c.freeBytes / MiB << " " << c.request / MiB << " " << c.system;

  // A request beyond the free space of the temp folder fails outright.
  testsupport::TempDir tmp;
  testsupport::ScopedEnv env("TMPDIR", tmp.path());
  struct statvfs vfs;
  ASSERT_EQ(statvfs(tmp.path().c_str(), &vfs), 0);
  const uint64_t freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  DibBlock block = DibBlock::Allocate(kStorageTempFile, freeBytes + 64 * MiB);
  EXPECT_FALSE(block);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

}  // namespace
}  // namespace ocr
