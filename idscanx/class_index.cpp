/*
 * Inverts the class code table once, on first use; filling in ascending order lets the highest
 * class win a shared unit.
 */
#include "class_index.h"

#include <vector>

#include "model_layout.h"

namespace idscanx {

uint16_t ClassIndexOfUnit(char16_t unit) {
  static const std::vector<uint16_t> index = [] {
    std::vector<uint16_t> t(65536, 0xFFFF);
    const char16_t* codes = ClassCodeTable();
    for (int i = 0; i < kClassCount; ++i) t[codes[i]] = uint16_t(i);
    return t;
  }();
  return index[unit];
}

}  // namespace idscanx
