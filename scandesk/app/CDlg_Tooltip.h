// The first-use tip beside the capture button: a speech-bubble picture
// (CDlg_TooltipBK, a popup cut to the picture's shape, so that the window
// behind shows around it with or without a compositor) and over it a small
// popup (CDlg_Tooltip) with a text and an acknowledgement check box.
// Acknowledging, or starting the first scan, hides both for good and records
// it in the settings.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class CAppData;

class CDlg_Tooltip : public SkinnedDialog {
 public:
  static constexpr int IDD = 142;
  // `store` notes the start-scan tip as seen; may be null.
  CDlg_Tooltip(QWidget* parent, CAppData* store);
  ~CDlg_Tooltip() override;

  // The check box (1002): records the acknowledgement and hides the tip and
  // its bubble.
  void OnIKnow();
  // The check box caption and the tip text from the current UI texts.
  void ApplyTexts();
  // Makes the tip part of the bubble it lies over at `offset`: the bubble's
  // picture under it becomes its background and it is cut to the bubble's
  // `shape`, so nothing of it shows beyond the bubble.
  void LieOver(const QImage& bubble, const QRegion& shape, QPoint offset);

  int m_nTipKind = 1;  // the start-scan tip, the only kind

  controls::FCheckBox& CheckBox() { return m_chkIKnow; }
  controls::FStatic& TipText() { return m_lblText; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  CAppData* const store_;
  controls::FCheckBox m_chkIKnow;
  controls::FStatic m_lblText;
};

class CDlg_TooltipBK : public SkinnedDialog {
 public:
  static constexpr int IDD = 140;
  CDlg_TooltipBK(QWidget* parent, CAppData* store);
  ~CDlg_TooltipBK() override;

  // The bubble and its tip shown or hidden together.
  void ShowWithTip(bool show);
  // The tip acknowledged as if its check box were ticked.
  void Acknowledge() { m_dlgTip.OnIKnow(); }
  void ApplyTexts() { m_dlgTip.ApplyTexts(); }
  CDlg_Tooltip& Tip() { return m_dlgTip; }
  const CDlg_Tooltip& Tip() const { return m_dlgTip; }

 protected:
  BOOL OnInitDialog() override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  CDlg_Tooltip m_dlgTip;
};
