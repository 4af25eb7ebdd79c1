// The curves tool bar (dialog 1054) of the preview: the page type, the
// curve-dot tools (add, remove, move, hand), remove-all, automatic dots and
// the flatten of the current page along its curves. The preview shows it,
// centred under the active view, while that view is in curve mode.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <array>

#include "dialogbase/ChildPanel.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class BatchHost;
class CurveEditing;

class CDlg_ImgOperator_AlphaBK : public ChildPanel {
 public:
  static constexpr int IDD = 1054;
  CDlg_ImgOperator_AlphaBK();

  // The main window it works for and the preview whose curve it edits;
  // without a host its commands do nothing.
  void SetHost(BatchHost* host, CurveEditing* curve) {
    m_host = host;
    m_curve = host ? curve : nullptr;
  }
  ~CDlg_ImgOperator_AlphaBK() override;

  // Shows or hides the bar.
  void ShowPanel(bool show) { setVisible(show); }
  // Dot tools: each checks itself alone and clears the hand flag.
  void OnBnClickedAddDot();
  void OnBnClickedRemoveDot();
  void OnBnClickedMoveDot();
  // Leaves dot editing.
  void OnBnClickedHand();
  void OnBnClickedRemoveAll();
  // Automatic dots for the current page with the chosen page type (job 7).
  void OnBnClickedAuto();
  void OnCbnSelchangePageType() { OnBnClickedAuto(); }
  // Re-flattens the current page along the curves (job 11).
  void OnBnClickedFlat();
  // Back to the capture controls.
  void OnBnClickedCancel();

  void EnableTools(bool enable);
  // The three page types, the current page's selected.
  void FillPageTypeBox();
  void LoadRemoveFinger();
  void UpdateTexts();
  void RegisterToolTips();
  void UpdateToolTips();
  void AddToolTips() { UpdateToolTips(); }

  // The bar's hand tool is selected.
  bool m_bHandTool = false;

  QComboBox& PageTypeBox() { return m_cmbPageType; }
  QCheckBox& RemoveFingerBox() { return m_chkRemoveFinger; }
  controls::FButton& FlatButton() { return m_btnFlat; }
  controls::FButton& AutoButton() { return m_btnAuto; }
  controls::FButton& RemoveAllButton() { return m_btnRemoveAll; }
  // 0 add, 1 remove, 2 move, 3 hand.
  controls::FRadioButton& Tool(int index) { return m_tools[index]; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void CheckTool(int index);
  void Layout();
  // Stores the changed page records; a failure is told.
  void SaveRecords();

  QComboBox m_cmbPageType;
  std::array<controls::FPictureCtrl, 4> m_separators;  // 1014, 1011, 1012, 1013
  controls::FButton m_btnAuto, m_btnRemoveAll, m_btnFlat, m_btnCancel;
  std::array<controls::FRadioButton, 4> m_tools;  // 1004, 1005, 1006, 1009
  QCheckBox m_chkRemoveFinger;
  controls::FStatic m_lblRemoveFinger;
  bool m_bTipsRegistered = false;

  BatchHost* m_host = nullptr;
  CurveEditing* m_curve = nullptr;  // set with the host
};
