// What the page list needs of the main window beyond its capture intake: the
// book panels and the frame's controls it sets for the shown page, the
// flatten of a capture and the news of its end, hover texts, the UI mode word (dialogbase/UiMode.h) around an import, the busy
// dialog its imports, exports and flattens run in, and the panels and views
// it opens or closes.
#pragma once

#include <string>

#include "roles/BookViews.h"
#include "roles/BusyJobs.h"
#include "roles/FrameControls.h"
#include "roles/PagePasses.h"

class PageListHost : public virtual BookViews,
                     public virtual FrameControls,
                     public virtual BusyJobs,
                     public virtual CurrentPageFlatten {
 public:
  // Adds or renews a control's hover text.
  virtual void AddToolTip(QWidget* control, const std::u16string& text) = 0;
  virtual void UpdateToolTipText(QWidget* control, const std::u16string& text) = 0;
  virtual int GetUiMode() const = 0;
  virtual void SetUiMode(int mode) = 0;
  // The docked side panels (watermark, colour, fill hole) that are open are
  // cancelled.
  virtual void CloseSidePanels() = 0;
  // Switches from the camera view to the page preview.
  virtual void ShowPagePreview() = 0;
  // The import and the export settings dialogs, modal.
  virtual void ShowImportSettings() = 0;
  virtual void ShowExportSettings() = 0;
};
