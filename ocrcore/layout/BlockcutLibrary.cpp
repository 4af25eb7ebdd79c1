// Loading blockcut and its entries.
#include "layout/BlockcutLibrary.h"

namespace ocr {

// Opens blockcut once and looks up its three entries by name; a call after a successful load
// returns true without looking at the folder.
bool BlockcutLibrary::Load(const std::string& folder) {
  if (Loaded()) return true;
  win::Library library(win::LoadLibraryFromFolder(folder, "blockcut.dll"));
  if (!library) return false;
  segPath = library.Symbol<SegPathProc>("segPath");
  delLink = library.Symbol<DelLinkProc>("DelLink");
  skew = library.Symbol<SkewProc>("skew");
  library_ = std::move(library);
  return true;
}

}  // namespace ocr
