// What the capture tool bar needs of the main window beyond a capture
// panel's part: its hover texts, the record toggle of the camera button,
// the flatten preview and two-image merge it feeds, and the page views it
// empties for a capture or returns to.
#pragma once

#include <string>

#include "roles/CaptureHost.h"

class CaptureToolbarHost : public virtual CaptureHost {
 public:
  // Adds or renews a control's hover text.
  virtual void AddToolTip(QWidget* control, const std::u16string& text) = 0;
  virtual void UpdateToolTipText(QWidget* control, const std::u16string& text) = 0;
  // Whether the camera button's record code next starts or stops.
  virtual void SetRecordToggle(bool recording) = 0;
  // The two-image merge's capture count (MergeStep reads it).
  virtual void SetMergeCaptureCount(int count) = 0;
  // Deskews and crops an image file in place (the page list's rule); false
  // when nothing was done.
  virtual bool DeskewAndCropFile(const std::u16string& path) = 0;
  // The flatten preview of a capture's halves and the two-image merge.
  virtual void OpenFlatPreview(const std::u16string& source, const std::u16string& left,
                               const std::u16string& right) = 0;
  virtual void OpenImageMerge(const std::u16string& left, const std::u16string& right) = 0;

  // The preview's views emptied while a capture is on its way.
  virtual void EmptyPageViews() = 0;
  // Switches between the camera view and the page preview.
  virtual void OnToggleEditMode() = 0;
  // Back to the current page once the tool bar closes: the page list's
  // export buttons, the preview's frame on the left view (none without
  // pages), the page's colour-mode label and correction button.
  virtual void ReturnToCurrentPage() = 0;
};
