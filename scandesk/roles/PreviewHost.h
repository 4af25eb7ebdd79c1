// What the page preview needs of the main window: what its edit tool panels,
// assist bar and curves bar use (it hands them on), and for itself the UI
// mode word, page turning, the frame's flatten buttons, the scan
// requirements, and the scan settings and log a flatten reads. The main dialog implements it; a window
// without a part does nothing for it.
#pragma once

#include "roles/AssistHost.h"
#include "roles/BatchHost.h"

class ScanOptions;
class LogWriter;

class PreviewHost : public virtual AssistHost, public virtual BatchHost {
 public:
  // Setting the UI mode word (dialogbase/UiMode.h) and the half-focus flag.
  virtual void SetUiMode(int mode) {}
  virtual void SetHalfFocus(bool on) {}
  // The active view's remembered file exists.
  virtual bool GetCurrentPagePath() const { return false; }
  virtual void OnPrevPage() {}
  virtual void OnNextPage() {}
  // Opens the scan requirements (offered when a flatten fails); the frame's
  // flatten buttons for manual adjustment or adjustment after flattening.
  virtual void OnShowAttention() {}
  virtual void SetManualFlatButtonImages() {}
  virtual void SetAdjustAfterFlatButtonImages() {}
  // The scan settings panel and the diagnostic log; each may be null.
  virtual ScanOptions* ScanSettings() { return nullptr; }
  virtual LogWriter* Log() { return nullptr; }
};
