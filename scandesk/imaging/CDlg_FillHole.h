// The fill-hole panel (dialog 173), docked at the right of the centre while
// open: removes punch holes from the active view's page, by default
// detection or around a given radius, then saves or drops the result.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "dialogbase/ChildPanel.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class AssistHost;

class CDlg_FillHole : public ChildPanel {
 public:
  static constexpr int IDD = 173;
  CDlg_FillHole();
  ~CDlg_FillHole() override;

  // The main window it works for; without one its commands do nothing.
  void SetHost(AssistHost* host) { m_host = host; }

  // The active flag: set while the panel is open docked at the right.
  bool m_bShown = false;

  void EnterFillHoleMode();
  void LeaveFillHoleMode();
  void UpdateTexts();

  void OnBnClickedDefault();
  void OnBnClickedManual();
  void OnBnClickedFill();
  void OnBnClickedSave();
  void OnBnClickedCancel();

  controls::FRadioButton m_radDefault{this, 1008}, m_radManual{this, 1010};
  controls::FStatic m_lblRadius{this, 1012};
  QLineEdit m_editRadius{this};
  QSpinBox m_spinRadius{this};
  QPushButton m_btnSet{this}, m_btnFill{this}, m_btnSave{this}, m_btnCancel{this};

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowRadiusControls(bool show);
  void Layout();

  AssistHost* m_host = nullptr;
};
