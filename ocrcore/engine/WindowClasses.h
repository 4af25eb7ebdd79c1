// The window classes "OCRPopupWindow" and "OCRChildWindow" that the line
// engines of the original platform drew progress into. The engines here
// open no windows, so registering them does nothing.
#pragma once

namespace ocr {

void RegisterWindowClasses();

}  // namespace ocr
