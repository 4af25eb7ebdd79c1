/*
 * Links a slider to the camera zoom in both directions. A move by the user is converted to a zoom
 * and handed to the target callback, while SetZoom converts a zoom back to a step and moves the
 * slider without calling the target.
 */
#include "capture/CDlg_CameraScale.h"

#include "dialogbase/DialogUnits.h"
#include "capture/core/CameraZoom.h"

CDlg_CameraScale::CDlg_CameraScale() : ChildPanel(dlu::Size(400, 20), 0x464646) {
  m_slider.setObjectName("1052");
}
CDlg_CameraScale::~CDlg_CameraScale() = default;

BOOL CDlg_CameraScale::OnInitDialog() {
  m_slider.setRange(0, capture::kZoomSliderMax);
  m_slider.setValue(0);
  m_slider.setStyleSheet("background: #464646;");
  QObject::connect(&m_slider, &QSlider::valueChanged, this, [this] { OnZoomSliderScroll(); });
  return TRUE;
}

void CDlg_CameraScale::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  // The slider follows the panel's width up to 300 pixels and is then centred: a panel 500 wide
  // puts it at 100.
  const QSize s(std::min(width(), 300), m_slider.sizeHint().height());
  m_slider.setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void CDlg_CameraScale::OnZoomSliderScroll() {
  // setValue emits valueChanged before it returns, so the flag SetZoom holds meanwhile stops the
  // zoom from being sent back to where it came from, rounded to a slider step.
  if (m_bUpdating) return;
  if (m_zoomTarget) m_zoomTarget(capture::ZoomOfSliderStep(m_slider.value()));
}

void CDlg_CameraScale::SetZoom(double zoom) {
  m_bUpdating = true;
  m_slider.setValue(capture::SliderStepOf(zoom));
  m_bUpdating = false;
}
