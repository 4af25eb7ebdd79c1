// What a settings dialog does with the live camera: its picture controls,
// property page and resolutions, and what the recording dialog reads of it.
// The camera panel implements it.
#pragma once

#include "roles/VideoCameraInfo.h"

class QComboBox;

class CameraControls : public VideoCameraInfo {
 public:

  virtual bool HasDevice() const = 0;
  // The camera model number of the device that arrived; 0 without one.
  virtual int GetCameraModel() const = 0;
  // Without a device: no range (false), -1 for a value, nothing set.
  virtual bool GetExposureRange(int& min, int& max) = 0;
  virtual int GetExposure() = 0;
  virtual void SetExposure(int value) = 0;
  virtual void SetExposureAuto(bool on) = 0;
  virtual bool GetFocusRange(int& min, int& max) = 0;
  virtual int GetFocus() = 0;
  virtual void SetFocus(int value) = 0;
  virtual int SetFocusAuto(bool on) = 0;
  // The camera's property page, modal: 1 once shown and closed, else 0.
  virtual int ShowPropertyPage() = 0;
  // Fills `list` with the resolutions for the media format and selects
  // ResolutionIndex.
  virtual void FillResolutionList(int mediaFormat, QComboBox* list) = 0;
  // Starts the preview again at the ResolutionIndex setting, once the
  // caller's current work is through.
  virtual void PostRestartPreview() = 0;
};
