// The fill-hole panel (dialog 173), docked at the right of the centre while
// open: removes punch holes from the active view's page, by default
// detection or around a given radius, then saves or drops the result.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "imaging/SidePanel.h"

class CDlg_FillHole : public DockedPanel {
 public:
  static constexpr int IDD = 173;
  CDlg_FillHole();
  ~CDlg_FillHole() override;

  void LeaveFillHoleMode();
  void UpdateTexts();

  void OnBnClickedDefault();
  void OnBnClickedManual();
  void OnBnClickedFill();
  void OnBnClickedSave();
  void Cancel() override;

  controls::FRadioButton m_radDefault{this, 1008}, m_radManual{this, 1010};
  controls::FStatic m_lblRadius{this, 1012};
  QLineEdit m_editRadius{this};
  QSpinBox m_spinRadius{this};
  QPushButton m_btnSet{this}, m_btnFill{this}, m_btnSave{this}, m_btnCancel{this};

 protected:
  void EnterTool() override;
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowRadiusControls(bool show);
  void Layout();
};
