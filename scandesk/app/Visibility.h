// Which of the main window's controls are shown in which state.
#pragma once

namespace mainlayout {

// The browse tool bar (page navigation, view, rotation, image processing,
// capture, OCR, print, colour modes, correction mode and their labels)
// follows the request only while the page list has pages and the page
// preview is shown; otherwise it is hidden.
constexpr bool EditButtonsShown(bool requested, int pageCount, int previewMode) {
  return requested && pageCount > 0 && previewMode != 0;
}

}  // namespace mainlayout
