// The outside segmentation library blockcut as ocrcore loads it: from a
// data folder, once, with its entries looked up by name.
#pragma once

#include <string>

#include "engines/blockcut/blockcut.h"
#include "win/dynlib.h"

namespace ocr {

class BlockcutLibrary {
 public:
  // Loads "blockcut" from `folder`; false when it is missing. A library
  // already loaded stays, whatever folder is passed.
  bool Load(const std::string& folder);
  bool Loaded() const { return static_cast<bool>(library_); }

  // Entries; any may be null (a library without them).
  SegPathProc segPath = nullptr;
  DelLinkProc delLink = nullptr;
  SkewProc skew = nullptr;

 private:
  win::Library library_;
};

}  // namespace ocr
