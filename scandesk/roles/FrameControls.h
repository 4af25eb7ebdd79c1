// What the book panels and the capture tool bar do with the main window's
// own controls around them: the page buttons, the side tool buttons, the tool
// bar state, the scan buttons, the camera view's panels and the colour-mode
// and correction labels. The main dialog implements every call.
#pragma once

class FrameControls {
 public:
  virtual ~FrameControls() = default;

  // The page preview, not the live camera view, fills the centre.
  virtual bool IsPreviewMode() const = 0;
  // Page buttons (they stay hidden while no page is listed) and the side
  // tool buttons.
  virtual void ShowEditButtons(bool show) = 0;
  virtual void ShowSideButtons(bool show) = 0;
  // The tool bar state: 1 while no page is shown.
  virtual void SetToolbarState(int state) = 0;
  // The scan buttons 1007 and 1039, and the camera view's panels.
  virtual void ShowScanButtons(bool show) = 0;
  virtual void ShowCapturePanels(bool show) = 0;
  // The page's colour-mode label lit (the colour code of the page) and the
  // correction button for its scan paper type.
  virtual void HighlightColorMode(int colorCode) = 0;
  virtual void UpdateCorrectionButton(int scanPaperType) = 0;
};
