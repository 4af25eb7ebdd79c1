// Korean blocks read through the SYLLA32 line recogniser, the road measured
// beside rowsplitk's Tesseract reading: each block's lines found by
// Tesseract's layout analysis alone (nothing recognised), their character
// boxes cut by rowsplitk_seg, the lines read by TQ_SYLLA32_RecogIdx with
// glyphk's classifier and the word dictionary of the data folder.
#pragma once

#include <memory>
#include <string>

#include "LineLists.h"
#include "records/linerecords.h"
#include "win/globalmem.h"

struct GlyphkHandle;

namespace sylla32_road {

class Sylla32Road {
 public:
  Sylla32Road();
  Sylla32Road(const Sylla32Road&) = delete;
  Sylla32Road& operator=(const Sylla32Road&) = delete;
  ~Sylla32Road();

  // One region per block, in order (its box; orientation 1 when vertical),
  // with no line that holds no box and none over 255 boxes. Null when the
  // page cannot be read or a model is missing; free with FreeSegmentation.
  _seg_regioninfo* Segment(HGLOBAL image, int width, int height, const _recblock* blocks);
  // The text of the segmented lines, codes in code page 949 (a code 0
  // becomes '?'). glyphk.db and Dedodezar.db come from dataFolder; the
  // classifier is loaded once and kept while the folder stays the same.
  // Null when seg or the page is missing, glyphk.db cannot be loaded or the
  // recogniser fails; free with FreeResult.
  _regioninfo* Recognize(_seg_regioninfo* seg, HGLOBAL image, int width, int height, const char* dataFolder,
                         LineProgressProc progress, LineCancelProc cancel);

 private:
  GlyphkHandle* Classifier(const std::string& folder);

  tesslines::ReaderSet readers_;
  std::string folder_;  // the folder the classifier came from
  struct ClassifierDeleter {
    void operator()(GlyphkHandle* h) const;
  };
  std::unique_ptr<GlyphkHandle, ClassifierDeleter> classifier_;
};

void FreeSegmentation(_seg_regioninfo* seg);
void FreeResult(_regioninfo* result);

}  // namespace sylla32_road
