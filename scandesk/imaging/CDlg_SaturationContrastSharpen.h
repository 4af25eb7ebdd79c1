// The saturation, contrast and sharpen panel (dialog 168), docked at the
// right of the centre while open: three seven-step sliders (-3..+3) render
// the active view live; Save stores the result into the page.
#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "imaging/SidePanel.h"

class CDlg_SaturationContrastSharpen : public DockedPanel {
 public:
  static constexpr int IDD = 168;
  CDlg_SaturationContrastSharpen();
  ~CDlg_SaturationContrastSharpen() override;

  void UpdateTexts();
  // Shows the three levels and renders them on the active view.
  void ApplyToPreview();
  // A slider render still waiting for the event loop; Save renders it first.
  bool RenderPending() const { return m_bRenderPending; }
  // All sliders to the middle, levels "0".
  void ResetSliders();
  // Another page is shown: the kept levels or neutral ones are rendered.
  void OnPageChanged();
  void OnHScroll();
  void OnBnClickedDefault();
  void OnBnClickedKeepValues();
  void OnBnClickedSave();
  void Cancel() override;

  controls::FStatic m_lblSaturation{this, 1002}, m_lblContrast{this, 1003}, m_lblSharpen{this, 1004};
  QSlider m_sldSaturation{Qt::Horizontal, this}, m_sldContrast{Qt::Horizontal, this}, m_sldSharpen{Qt::Horizontal, this};
  controls::FStatic m_lblSatLevel{this, 1009}, m_lblConLevel{this, 1010}, m_lblShaLevel{this, 1011};
  controls::FCheckBox m_chkKeep{this, 1008};
  QPushButton m_btnDefault{this}, m_btnSave{this}, m_btnCancel{this};
  QGroupBox m_grpFrame{this};

 protected:
  void EnterTool() override;
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();
  void ShowLevels();
  void Render();
  bool m_bRenderPending = false;
};
