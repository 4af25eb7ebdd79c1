// What the page list needs of the main window beyond its capture intake: the
// book panels and the frame's controls it sets for the shown page, hover
// texts, the UI mode word (dialogbase/UiMode.h) around an import, the busy
// dialog its imports, exports and flattens run in, and the panels and views
// it opens or closes.
#pragma once

#include <string>

#include "roles/BookViews.h"
#include "roles/BusyJobs.h"
#include "roles/FrameControls.h"

class PageListHost : public virtual BookViews, public virtual FrameControls, public virtual BusyJobs {
 public:
  // Adds or renews a control's hover text.
  virtual void AddToolTip(QWidget* control, const std::u16string& text) {}
  virtual void UpdateToolTipText(QWidget* control, const std::u16string& text) {}
  virtual int GetUiMode() const { return 0; }
  virtual void SetUiMode(int mode) {}
  // The docked side panels (watermark, colour, fill hole) that are open are
  // cancelled.
  virtual void CloseSidePanels() {}
  // Switches from the camera view to the page preview.
  virtual void ShowPagePreview() {}
  // The import and the export settings dialogs, modal.
  virtual void ShowImportSettings() {}
  virtual void ShowExportSettings() {}
};
