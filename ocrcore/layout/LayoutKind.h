// Kinds of layout nodes, as the layout tree, the layout file and the
// recognition flow tell them apart.
#pragma once

namespace ocr {

enum LayoutKind : int {
  kKindRoot = 0,
  kKindHorizontalText = 1,
  kKindVerticalText = 2,
  kKindPicture = 4,
  kKindTable = 8,
  kKindEnglishText = 16,
  // Any of these bits makes a node a text block.
  kKindTextBits = 0x13,
};

}  // namespace ocr
