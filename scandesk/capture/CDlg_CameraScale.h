// The camera zoom slider panel (dialog 192) under the camera picture.
#pragma once

#include "app/ChildPanel.h"

class CDlg_CameraScale : public ChildPanel {
 public:
  static constexpr int IDD = 192;
  CDlg_CameraScale();
  ~CDlg_CameraScale() override;
};
