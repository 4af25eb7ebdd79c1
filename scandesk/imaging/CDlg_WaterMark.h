// The watermark panel (dialog 170), docked at the right of the centre while
// open: the style of a text watermark (none, custom text, time; size,
// colour, text, angle, transparency), kept in the settings section
// "WaterMark", drawn live over the active view and burnt in on Save.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "controls/FColorSwatch.h"
#include "controls/FStatic.h"
#include "imaging/SidePanel.h"

class CDlg_WaterMark : public DockedPanel {
 public:
  static constexpr int IDD = 170;
  CDlg_WaterMark();
  ~CDlg_WaterMark() override;

  void UpdateTexts();
  void LoadSettings();
  // The rows of a type: 0 the type row alone, 1 all, 2 all but the text.
  void ShowStyleControls(int type);
  void FillTypeBox();
  // Draws the watermark of the settings over the active view while open.
  void ApplyWatermark();
  void LeaveWatermarkMode();
  // The angle and transparency rows, which some cameras do without.
  void ShowOptionalControls(bool show);

  void OnCbnSelchangeType();
  void OnEnChangeFontSize();
  void OnBnClickedColor();
  void OnEnChangeText();
  void OnHScroll(QSlider* slider);
  void OnBnClickedSave();
  void Cancel() override;

  int m_nFontSize = 60;

  controls::FStatic m_lblType{this, 1002}, m_lblFontSize{this, 1003}, m_lblColor{this, 1005}, m_lblText{this, 1004},
      m_lblAngle{this, 1007}, m_lblAlpha{this, 1008};
  QComboBox m_cmbType{this};
  QLineEdit m_editFontSize{this};
  controls::FClr m_btnColor{this, 1006};
  QLineEdit m_editText{this};
  QSlider m_sldAngle{Qt::Horizontal, this}, m_sldAlpha{Qt::Horizontal, this};
  QPushButton m_btnSave{this}, m_btnCancel{this};
  QGroupBox m_grpFrame{this};

 protected:
  void EnterTool() override;
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();
  bool m_bWritingBack = false;
};
