/*
 * Drives the crop tool's button strip. OnInitDialog skins and places the buttons, and their clicks
 * reach OnCommand as ids. Crop goes to the page preview, while Save, Reset and Cancel go to
 * handlers that come from outside this class. Reset and Save start disabled, and a crop enables
 * them.
 */
#include "imaging/CDlg_Crop.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "config/UiTextTable.h"
#include "roles/PagePreview.h"

CDlg_Crop::CDlg_Crop() : ToolPanel(dlu::Size(200, 24)) {}
CDlg_Crop::~CDlg_Crop() = default;

BOOL CDlg_Crop::OnInitDialog() {
  SetUpWindow(edittools::PopupKind::kCrop, u"crop\\normal2.png");
  RegisterToolTips();
  SetButtonSkin(m_btnCrop, u"Crop\\");
  m_picSplit.SetImage(Skin(u"splitLine.png"));
  SetButtonSkin(m_btnReset, u"reset\\");
  SetButtonSkin(m_btnSave, u"save\\");
  SetButtonSkin(m_btnCancel, u"cancel\\");
  EnableApplyButtons(false);
  const QSize b = SkinSize(u"Crop\\normal2.png");
  const QSize line = m_picSplit.Picture().size();
  const int y = (height() - b.height()) / 2;
  m_btnCrop.setGeometry(5, y, b.width(), b.height());
  m_picSplit.setGeometry(5 + b.width() + 5, (height() - line.height()) / 2, line.width(), line.height());
  // QRect::right() is x + width - 1, hence the extra 1 before the 5 pixel gap. With a 40 pixel
  // button and a 2 pixel line, the line sits at 50 and the next three buttons at 57, 102 and 147.
  int x = m_picSplit.geometry().right() + 1 + 5;
  for (controls::FButton* button : {&m_btnReset, &m_btnSave, &m_btnCancel}) {
    button->setGeometry(x, y, b.width(), b.height());
    x += b.width() + 5;
  }
  for (controls::FButtonBase* c : std::initializer_list<controls::FButtonBase*>{&m_btnCrop, &m_picSplit, &m_btnReset,
                                                                               &m_btnSave, &m_btnCancel})
    c->SetParentMemDC(&m_memDC);
  return TRUE;
}

void CDlg_Crop::RegisterToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnCrop, t[UiTextId::Tooltip_Crop], false);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], false);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], false);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], false);
}

// Differs from RegisterToolTips only in the last argument, so a changed button or text id must be
// changed in both.
void CDlg_Crop::AddToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnCrop, t[UiTextId::Tooltip_Crop], true);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], true);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], true);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], true);
}

void CDlg_Crop::EnableApplyButtons(bool enable) {
  m_btnReset.SetDisabled(!enable);
  m_btnSave.SetDisabled(!enable);
  m_btnReset.update();
  m_btnSave.update();
}

// Without a host each command is dropped.
void CDlg_Crop::OnCommand(int id) {
  EditToolHost* main = m_host;
  if (!main) return;
  switch (id) {
    case 1002:
      m_preview->ApplyCrop();
      EnableApplyButtons(true);
      break;
    case 1004: SharedSave(nullptr); break;
    case 1005: SharedReset(nullptr); break;
    case 1003: SharedCancel(nullptr); break;
    default: break;
  }
}
