// Korean blocks read through SYLLA32 (see Sylla32Road.h).
#include "Sylla32Road.h"

#include <vector>

#include "RowSplitKSeg.h"
#include "TessReader.h"
#include "glyphk/glyphk.h"
#include "sylla32/sylla32.h"

namespace sylla32_road {
namespace {

const std::string kHorizontalModel = "kor";
const std::string kVerticalModel = "kor_vert";

// Checks that the memory block can hold the page before its bits are read. Rows are padded to
// whole bytes: 2480 x 3508 needs 310 * 3508 = 1,087,480 bytes, and a width of 2481 needs 311 per
// row.
bool PageFits(HGLOBAL image, int width, int height, const win::GlobalLockGuard& lock) {
  if (lock.get() == nullptr || width <= 0 || height <= 0) return false;
  return GlobalSize(image) >= static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
}

}  // namespace

void Sylla32Road::ClassifierDeleter::operator()(GlyphkHandle* h) const { GTTQ_GLYPHK_Exit(h); }

Sylla32Road::Sylla32Road() = default;
Sylla32Road::~Sylla32Road() = default;

// One block that fails, through a missing model or a failed line search, gives up the whole page.
// The engine's list is built only at the end, so the early returns have nothing to free.
_seg_regioninfo* Sylla32Road::Segment(HGLOBAL image, int width, int height, const _recblock* blocks) {
  try {
    win::GlobalLockGuard lock(image);
    if (!PageFits(image, width, height, lock)) return nullptr;
    const auto* bits = lock.as<unsigned char>();
    const tesslines::PagePicture page(bits, width, height);
    if (page.get() == nullptr) return nullptr;
    std::vector<rowsplitk_seg::RegionLines> regions;
    for (const _recblock* b = blocks; b != nullptr; b = b->next) {
      const bool vertical = b->kind == 1;
      tesslines::Reader* reader = readers_.Get(vertical ? kVerticalModel : kHorizontalModel);
      if (reader == nullptr) return nullptr;
      std::vector<tesslines::Box> lines;
      if (!reader->FindLines(page, {b->left, b->top, b->right, b->bottom}, vertical, &lines)) return nullptr;
      rowsplitk_seg::RegionLines& r = regions.emplace_back();
      r.box = {b->left, b->top, b->right, b->bottom};
      r.vertical = vertical;
      for (const tesslines::Box& l : lines) r.lines.push_back({l.left, l.top, l.right, l.bottom});
    }
    if (regions.empty()) return nullptr;
    return rowsplitk_seg::BuildSegmentation(bits, width, height, regions);
  } catch (...) {
    return nullptr;
  }
}

// The old classifier is released before the new one is loaded. After a failed load folder_ stays
// empty and the pointer null, so the next call tries again.
GlyphkHandle* Sylla32Road::Classifier(const std::string& folder) {
  if (!classifier_ || folder != folder_) {
    classifier_.reset();
    folder_.clear();
    classifier_.reset(GTTQ_GLYPHK_Initial((folder + "glyphk.db").c_str()));
    if (classifier_) folder_ = folder;
  }
  return classifier_.get();
}

_regioninfo* Sylla32Road::Recognize(_seg_regioninfo* seg, HGLOBAL image, int width, int height,
                                    const char* dataFolder, LineProgressProc progress, LineCancelProc cancel) {
  if (seg == nullptr || dataFolder == nullptr) return nullptr;
  try {
    std::string folder = dataFolder;
    // Classifier appends the file name directly, so the separator is needed; it also makes "data"
    // and "data/" the same cache key. An empty folder stays empty and means the working directory.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    GlyphkHandle* classifier = Classifier(folder);
    if (classifier == nullptr) return nullptr;
    win::GlobalLockGuard lock(image);
    if (!PageFits(image, width, height, lock)) return nullptr;
    _regioninfo* result = TQ_SYLLA32_RecogIdx(lock.as<unsigned char>(), width, height, seg, 0, folder.data(),
                                              classifier, progress, cancel);
    // A zero code would put a NUL into the text, so it is replaced before the caller sees the
    // list.
    for (_regioninfo* r = result; r != nullptr; r = r->next)
      for (ResultLine* l = r->first; l != nullptr; l = l->next)
        for (ResultChar* c = l->first; c != nullptr; c = c->next)
          if (c->codes[0] == 0) c->codes[0] = tesslines::kReplacementCode;
    return result;
  } catch (...) {
    // Exceptions end here; callers only have null to check.
    return nullptr;
  }
}

void FreeSegmentation(_seg_regioninfo* seg) { rowsplitk_seg::FreeSegmentation(seg); }

void FreeResult(_regioninfo* result) { TQ_SYLLA32_FreeInfo(result); }

}  // namespace sylla32_road
