// The document page records that ocrcore hands to DocWriter: a chain of
// pages, each with its items and character records.
#pragma once

#include <cstdint>

struct DocItem;
struct DocCharBox;

struct DocPage {
  int32_t width;
  int32_t height;
  int32_t dpi;  // 0 or less means 300
  int32_t itemCount;
  DocItem* items;
  DocPage* next;
  DocCharBox* charBoxes;
  int32_t charBoxCount;
};
