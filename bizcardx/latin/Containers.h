// The component list and the box shared by the Latin recogniser's records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct LatinComponent;

// A word's or block's connected components, owned by the list.
using LatinComponentList = std::vector<std::unique_ptr<LatinComponent>>;

struct LatinBox {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
static_assert(sizeof(LatinBox) == 8);

// A list's length as the int the recogniser counts in.
template <class List>
int Latin_Size(const List& list) {
  return static_cast<int>(list.size());
}

void Latin_BoxUnion(LatinBox* a, const LatinBox* b);
int32_t Latin_MaxInt(int32_t a, int32_t b);
int32_t Latin_MinInt(int32_t a, int32_t b);
