// mp40.db: parsing and writing the model image (signature "gbdb", a nonzero
// word, ten length-prefixed sections padded to 4 bytes), and the companion
// list file mp40.lst with the nine fixed prototype lists.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model_layout.h"

namespace idscanx {

// Checks the image and fills the section views. 0, -3 without an image, or
// -1100 for a wrong signature, a zero second word, or any section whose
// length, size or contents do not fit (nothing is kept then).
int ParseModelImage(std::span<const uint8_t> image, ModelSections& out);

// Builds a model image from the ten sections' bytes (the tenth's length word
// is written as well). Used by the model builder and by tests.
std::vector<uint8_t> WriteModelImage(const std::array<std::vector<uint8_t>, kSectionCount>& sections,
                                     uint32_t secondWord = 1);

inline constexpr char kListFileName[] = "mp40.lst";
// Reads mp40.lst: 0, -1002 when it cannot be read, -1100 when its signature,
// a list end or an index (0 <= i < prototypeCount) is wrong.
int LoadPrototypeLists(const std::string& path, int prototypeCount, PrototypeLists& out);
std::vector<uint8_t> WritePrototypeLists(const PrototypeLists& lists);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace idscanx
