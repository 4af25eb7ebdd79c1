// Reading the data files libraries are given (models, dictionaries, lists):
// only a readable regular file is taken, so a folder, a device, a FIFO or a
// file that cannot be read is refused up front instead of failing (or
// blocking, or throwing) deep inside a parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// The whole file into `out`. False (and `out` empty) when the path is no
// regular file, cannot be opened or read, or holds more than `maxBytes`.
// An empty regular file reads as empty; its reader decides. Never throws.
VX_EXPORT bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* out,
                               size_t maxBytes = size_t{1} << 30) noexcept;

// The file opened for reading ("rb"), for readers that take a stream; null
// when the path is no regular file or cannot be opened. A FIFO is refused
// without waiting for a writer.
VX_EXPORT std::FILE* OpenRegularFile(const std::string& path) noexcept;

}  // namespace win
