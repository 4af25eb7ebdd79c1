#include "pageview/PreTranslate.h"

// The library's view windows claim their input here; while none of them is
// open every message goes on to the program.
BOOL PageView_PreTranslateMessage(HWND hwnd, const PageViewMessage* msg) { return FALSE; }
