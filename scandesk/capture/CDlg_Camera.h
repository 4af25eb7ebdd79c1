// The live camera panel (dialog 139): devices, preview, still grab, zoom and
// camera controls. Created modeless and hidden by the main window. It opens
// no capture device yet, so HasDevice is false, the device operations do
// nothing, and the main window reports that no camera was found.
#pragma once

#include "app/ChildPanel.h"

class CDlg_Camera : public ChildPanel {
 public:
  static constexpr int IDD = 139;
  CDlg_Camera();
  ~CDlg_Camera() override;

  // True when at least one device is open.
  bool HasDevice() const { return false; }
  // Grabs a still from the first device.
  void GrabStillImage() {}
  // Preview zoom about the mouse cursor.
  void ZoomInAtCursor() {}
  void ZoomOutAtCursor() {}
  // Stop or resume redrawing the camera picture on every frame.
  void HoldRedraw() { m_bHoldRedraw = true; }
  void ReleaseRedraw() { m_bHoldRedraw = false; }
  bool IsRedrawHeld() const { return m_bHoldRedraw; }

  // The automatic page turn stops at its next test of this flag.
  volatile BYTE m_bStopAutoTurn = 0;

 private:
  bool m_bHoldRedraw = false;
};
