// The live camera panel (dialog 139): devices, preview, still grab, zoom and
// camera controls. Created modeless and hidden by the main window. It opens
// no capture device yet, so HasDevice is false, the device operations do
// nothing, and the main window reports that no camera was found.
#pragma once

#include "app/ChildPanel.h"

class QComboBox;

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

  // Camera controls of the first device (CDlg_CameraControls.cpp). Without
  // a device: no range (false), -1 for a value, nothing set, an empty list.
  bool GetExposureRange(int& min, int& max);
  int GetExposure();
  void SetExposure(int value);
  void SetExposureAuto(bool on);
  bool GetFocusRange(int& min, int& max);
  int GetFocus();
  void SetFocus(int value);
  void SetFocusAuto(bool on);
  void ShowPropertyPage();
  // Fills `list` with the device's resolutions for the media format and
  // selects ResolutionIndex.
  void FillResolutionList(int mediaFormat, QComboBox* list);
  // The camera model number of the device that arrived; 0 without one.
  int GetCameraModel() const;

  // The automatic page turn stops at its next test of this flag.
  volatile BYTE m_bStopAutoTurn = 0;

 private:
  bool m_bHoldRedraw = false;
};
