// What the preview's assist bar and the side panels it docks beside the
// preview need beyond an edit tool: the tool commands it opens, the side
// panels, and the frame's controls and views while one is open.
#pragma once

#include "roles/DockedTool.h"
#include "roles/EditToolHost.h"
#include "win/types.h"

class AssistHost : public virtual EditToolHost {
 public:
  // The tool commands 1024 (curve), 1025 (pen), 1026 (crop), 1029 (rotate).
  virtual void OnCurveTool() = 0;
  virtual void OnPenTool() = 0;
  virtual void OnCropTool() = 0;
  virtual void OnRotateTool() = 0;
  // The docked side panel of a tool; null where the window has none.
  virtual DockedTool* SidePanel(SideTool tool) = 0;
  // The saturation panel's levels rendered on the active view again.
  virtual void ApplySaturationToPreview() = 0;
  // Buttons 1007, 1033, 1035 and labels 1039, 1040, 1041 (scan, image
  // processing, assist mode, start scan, correction mode), which a side
  // panel hides while it is open.
  virtual void ShowToolControls(bool show) = 0;
  // The centre and the page list window in the main window's client
  // coordinates: a side panel fills the room between them.
  virtual RECT CalcCenterRect() const = 0;
  virtual RECT PageListRect() const = 0;
  // The UI mode word (dialogbase/UiMode.h), leaving and coming back from one half
  // shown alone, and the assist bar's shown state.
  virtual int GetUiMode() const = 0;
  virtual void ExitCaptureView() = 0;
  virtual void EnterCaptureView() = 0;
  virtual void SetSideToolsShown(bool shown) = 0;
};
