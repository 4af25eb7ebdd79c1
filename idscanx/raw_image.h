// The raw image file ("RAW\0", int32 width, height, bits, then unpadded
// rows top first; colour as red, green, blue) and JPEG coding through
// libjpeg's 6b interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idscanx {

inline constexpr size_t kRawHeaderSize = 16;
// Largest decoded image accepted (pixel bytes).
inline constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 30;

// A malloc'd raw buffer: header and rows.
struct RawBuffer {
  unsigned char* data = nullptr;
  size_t size = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
};

// Decodes a JPEG file into a raw buffer (one component: 8 bits; three:
// 24 bits RGB; four: CMYK folded to RGB; others fail). False on any failure,
// nothing left allocated.
bool DecodeJpegFile(const char* path, RawBuffer& out);
// Encodes rows (width x bits/8 bytes each, no padding) into a JPEG file,
// written through a temporary file in the same folder.
bool EncodeJpegFile(const char* path, const unsigned char* rows, int width, int height, int bits);

}  // namespace idscanx
