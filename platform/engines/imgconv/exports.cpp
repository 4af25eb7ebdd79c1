// imgconv exports: Bmp2HDIB picks the decoder by the file's first bytes (so
// a deskewed .BKI copy reads as the TIFF it is); HDIB2Jpg is in JpegEncoder.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Decoders.h"
#include "engines/imgconv/imgconv.h"

namespace {

// Checks that the path is a regular file, reads its first eight bytes and hands it to the decoder
// that Sniff names. The file name's extension plays no part, and an unknown signature gives null.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class Kind { kUnknown, kBmp, kTiff, kJpeg, kPng };

Kind Sniff(const uint8_t* b, size_t n) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return Kind::kBmp;
  // Both byte orders are accepted, each with version 42 (classic) or 43 (BigTIFF) stored in that
  // order.
  if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                 (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
    return Kind::kTiff;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Kind::kJpeg;
  if (n >= 8 && std::memcmp(b, kPngSignature, 8) == 0) return Kind::kPng;
  return Kind::kUnknown;
}

}  // namespace

extern "C" {

VX_EXPORT HGLOBAL Bmp2HDIB(int32_t, const char* path, int32_t) {
  if (path == nullptr || *path == '\0') return nullptr;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rbe"));
  if (!file) return nullptr;
  uint8_t head[8] = {};
  const size_t n = std::fread(head, 1, sizeof head, file.get());
  // The BMP, JPEG and PNG decoders share this stream, so the bytes used for sniffing must be given
  // back.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
  switch (Sniff(head, n)) {
    case Kind::kBmp:
      return imgconv::DecodeBmp(file.get(), static_cast<uint64_t>(st.st_size));
    case Kind::kTiff:
      // DecodeTiff opens the path itself, so this stream is closed first.
      file.reset();
      return imgconv::DecodeTiff(path);
    case Kind::kJpeg:
      return imgconv::DecodeJpeg(file.get());
    case Kind::kPng:
      return imgconv::DecodePng(file.get());
    default:
      return nullptr;
  }
}

}  // extern "C"
