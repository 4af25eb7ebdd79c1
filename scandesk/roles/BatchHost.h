// What the batch menu, the curves bar, the flatten preview, the two-image
// merge and the deskew animation need beyond an edit tool: the book tree and
// page list they work on, the busy dialog, the camera view and log, and the
// frame's capture controls and merge state.
#pragma once

#include <string>

#include "roles/BusyJobs.h"
#include "roles/EditToolHost.h"
#include "win/types.h"

class PageListView;
class QWidget;
class SelectedBook;

class BatchHost : public virtual EditToolHost, public virtual BusyJobs {
 public:
  virtual SelectedBook& BookTree() = 0;
  virtual PageListView& PageList() = 0;
  // The page's colour-mode label lit (the colour code of the page).
  virtual void HighlightColorMode(int colorCode) = 0;
  // Back to the capture controls: the normal layout, the preview's tool
  // panels hidden, UI mode 0.
  virtual void ShowCaptureControls() = 0;
  // The model number of the active camera; 0 without one.
  virtual int CameraModelNumber() const = 0;
  // While set, the page list neither deskews nor crops new captures.
  virtual void SetImageMergeFlag(bool on) = 0;
  // The capture tool bar's merge is busy filing the joined image.
  virtual void SetMergeBusy(bool busy) = 0;
  // The camera view, null when there is none, and the live picture's
  // rectangle in it.
  virtual QWidget* CameraView() = 0;
  virtual RECT CameraPictureRect() const = 0;
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) = 0;
};
