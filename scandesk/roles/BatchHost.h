// What the batch menu, the curves bar, the flatten preview, the two-image
// merge and the deskew animation need beyond an edit tool: the tree's
// selection and the page list's pages and files they work on, the views
// given up before a job rewrites their files, the busy dialog, the camera
// view and log, and the frame's capture controls and merge state.
#pragma once

#include <string>

#include "roles/BusyJobs.h"
#include "roles/EditToolHost.h"
#include "roles/ListedPages.h"
#include "roles/PageFiling.h"
#include "roles/SelectedBook.h"
#include "win/types.h"

class QWidget;

class BatchHost : public virtual EditToolHost,
                  public virtual BusyJobs,
                  public virtual SelectedBook,
                  public virtual ListedPages,
                  public virtual PageFiling {
 public:
  // Before a job rewrites the files the views show: each view asked in turn
  // to save its unsaved edits, then the left and right views emptied. False,
  // the views left as they are, at the first view whose edit stays unsaved
  // (its save failed).
  virtual bool ReleaseShownHalves() = 0;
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
