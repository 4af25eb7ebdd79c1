// Window classes and their window procedure: no windows are made, so both
// do nothing.
#include "engine/WindowClasses.h"

#include "ocrcore/ocrcore.h"

namespace ocr {

void RegisterWindowClasses() {}

}  // namespace ocr

LRESULT WndProc(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}
