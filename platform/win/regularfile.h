// Reading the data files libraries are given (models, dictionaries, lists):
// only a readable regular file is taken, so a folder, a device, a FIFO or a
// file that cannot be read is refused up front instead of failing (or
// blocking, or throwing) deep inside a parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// The whole file into `out`. False (and `out` empty) when the path is no
// regular file, cannot be opened or read, or holds more than `maxBytes`.
// An empty regular file reads as empty; its reader decides. Never throws.
VX_EXPORT bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* out,
                               size_t maxBytes = size_t{1} << 30) noexcept;

}  // namespace win
