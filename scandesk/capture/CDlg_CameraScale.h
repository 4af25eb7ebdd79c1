// The camera zoom slider (dialog 192) over the camera view: sets the
// camera panel's zoom and follows the zoom of the mouse wheel.
#pragma once

#include <QSlider>
#include <functional>
#include <utility>

#include "dialogbase/ChildPanel.h"

class CDlg_CameraScale : public ChildPanel {
 public:
  static constexpr int IDD = 192;
  CDlg_CameraScale();
  ~CDlg_CameraScale() override;

  // Moves the slider to the zoom's step count without feeding back.
  void SetZoom(double zoom);
  // The slider moved (not while the program moves it).
  void OnZoomSliderScroll();
  // Where the zoom the slider chooses goes (the camera view's zoom);
  // nowhere by default.
  void SetZoomTarget(std::function<void(double)> target) { m_zoomTarget = std::move(target); }

  QSlider& Slider() { return m_slider; }

 protected:
  BOOL OnInitDialog() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QSlider m_slider{Qt::Horizontal, this};
  bool m_bUpdating = false;
  std::function<void(double)> m_zoomTarget;
};
