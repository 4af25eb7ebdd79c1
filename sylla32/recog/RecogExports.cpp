// The recognition exports of SYLLA32. No exception leaves them.
#include "recog/RecognitionWalk.h"
#include "recog/ResultNodes.h"
#include "sylla32/sylla32.h"

// Everything but reserved is passed on to RecognizePage. An exception becomes a null result, so
// callers must test for null before walking the regions, and can't tell from it what went wrong.
_regioninfo* TQ_SYLLA32_RecogIdx(unsigned char* image, int width, int height, _seg_regioninfo* regions,
                                 int reserved, char* dictFolder, void* classifier, LineProgressProc progress,
                                 LineCancelProc cancel) {
  try {
    return sylla32::RecognizePage(image, width, height, regions, dictFolder, classifier, progress, cancel, true);
  } catch (...) {
    return nullptr;
  }
}

// Takes the same path as TQ_SYLLA32_RecogIdx; only the final argument differs, false instead of
// true.
_regioninfo* TQ_SYLLA32_RecogIdx_NODYNAMIC(unsigned char* image, int width, int height, _seg_regioninfo* regions,
                                           int reserved, char* dictFolder, void* classifier,
                                           LineProgressProc progress, LineCancelProc cancel) {
  try {
    return sylla32::RecognizePage(image, width, height, regions, dictFolder, classifier, progress, cancel,
                                  false);
  } catch (...) {
    return nullptr;
  }
}

// Releases the region chain that either recognition export returned; the chain must not be used
// afterwards.
void TQ_SYLLA32_FreeInfo(_regioninfo* regions) { sylla32::FreeResultRegions(regions); }

namespace {
// The one empty body of both switches.
void AcceptSwitch(int) {}
}  // namespace

// Any value is accepted and recognition is unaffected.
void TQ_SYLLA32_EnableRTK(int on) { AcceptSwitch(on); }
void TQ_SYLLA32_EnableSplit2(int on) { AcceptSwitch(on); }
