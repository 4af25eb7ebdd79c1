// What the page preview needs of the main window: what its edit tool panels,
// assist bar and curves bar use (it hands them on), and for itself the UI
// mode word, page turning, the frame's flatten buttons, the scan
// requirements, and the scan choices and log a flatten reads. The main
// dialog implements every call.
#pragma once

#include "roles/AssistHost.h"
#include "roles/BatchHost.h"

class ScanOptions;
class LogWriter;

class PreviewHost : public virtual AssistHost, public virtual BatchHost {
 public:
  // Setting the UI mode word (dialogbase/UiMode.h) and the half-focus flag.
  virtual void SetUiMode(int mode) = 0;
  virtual void SetHalfFocus(bool on) = 0;
  // The active view's remembered file exists.
  virtual bool GetCurrentPagePath() const = 0;
  virtual void OnPrevPage() = 0;
  virtual void OnNextPage() = 0;
  // Opens the scan requirements (offered when a flatten fails); the frame's
  // flatten buttons for manual adjustment or adjustment after flattening.
  virtual void OnShowAttention() = 0;
  virtual void SetManualFlatButtonImages() = 0;
  virtual void SetAdjustAfterFlatButtonImages() = 0;
  // The scan settings panel's choices and the diagnostic log; each may be
  // null.
  virtual const ScanOptions* ScanChoices() = 0;
  virtual LogWriter* Log() = 0;
};
