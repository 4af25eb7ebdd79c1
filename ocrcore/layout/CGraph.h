// CGraph: a picture block (kind 4); it behaves as a plain CRectRoot.
#pragma once

#include "layout/CRectRoot.h"

namespace ocr {

class CGraph : public CRectRoot {
 public:
  explicit CGraph(const RECT& r) : CRectRoot(r, kKindPicture) {}
};

}  // namespace ocr
