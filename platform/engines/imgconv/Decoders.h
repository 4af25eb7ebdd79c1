// The decoders behind Bmp2HDIB, one per file type; each gives a packed
// bitmap handle or null.
#pragma once

#include <cstdint>
#include <cstdio>

#include "win/globalmem.h"

namespace imgconv {

// `file` is open at its start; `fileSize` its length in bytes.
HGLOBAL DecodeBmp(std::FILE* file, uint64_t fileSize);
HGLOBAL DecodeJpeg(std::FILE* file);
HGLOBAL DecodePng(std::FILE* file);
HGLOBAL DecodeTiff(const char* path);

}  // namespace imgconv
