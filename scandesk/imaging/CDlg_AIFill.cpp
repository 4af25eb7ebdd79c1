/*
 * Lays out the intelligent fill's tool panel and handles its clicks. OnInitDialog loads the skins
 * and places the buttons, and OnCommand passes a click to the page preview or to one of the shared
 * tool actions. Reset and save start disabled and are enabled by a fill that succeeds, which also
 * clears m_bHandTool.
 */
#include "imaging/CDlg_AIFill.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "config/UiTextTable.h"
#include "roles/PagePreview.h"

CDlg_AIFill::CDlg_AIFill() : ToolPanel(dlu::Size(200, 24)) {
  m_radHand.hide();
  m_btnFrame.hide();
}
CDlg_AIFill::~CDlg_AIFill() = default;

BOOL CDlg_AIFill::OnInitDialog() {
  SetUpWindow(edittools::PopupKind::kAIFill, u"IntelligentFill\\2\\normal.png");
  RegisterToolTips();
  SetButtonSkin(m_btnFill, u"IntelligentFill\\1\\");
  m_picSplit.SetImage(Skin(u"splitLine.png"));
  SetButtonSkin(m_btnReset, u"reset\\");
  SetButtonSkin(m_btnSave, u"save\\");
  SetButtonSkin(m_btnCancel, u"cancel\\");
  EnableApplyButtons(false);
  // The hidden controls get the panel's background buffer as well.
  for (controls::FButtonBase* c : std::initializer_list<controls::FButtonBase*>{
           &m_btnFill, &m_btnReset, &m_btnSave, &m_btnCancel, &m_picSplit, &m_radHand, &m_btnFrame})
    c->SetParentMemDC(&m_memDC);
  const QSize b = SkinSize(u"IntelligentFill\\1\\normal.png");
  const QSize line = m_picSplit.Picture().size();
  // All four buttons take the size of the fill button's normal picture and are centred: a 30 pixel
  // picture in a 40 pixel panel starts at y = 5.
  const int y = (height() - b.height()) / 2;
  m_btnFill.setGeometry(5, y, b.width(), b.height());
  const int fillRight = 5 + b.width();
  m_picSplit.setGeometry(fillRight + 5, (height() - line.height()) / 2, line.width(), line.height());
  m_btnReset.setGeometry(fillRight + 13, y, b.width(), b.height());
  // QRect::right() is one less than the true edge, hence the + 1 before the gap of 3. With
  // pictures 30 wide, fill starts at 5, the split line at 40, reset at 48, save at 81 and cancel
  // at 114.
  m_btnSave.setGeometry(m_btnReset.geometry().right() + 1 + 3, y, b.width(), b.height());
  m_btnCancel.setGeometry(m_btnSave.geometry().right() + 1 + 3, y, b.width(), b.height());
  return TRUE;
}

void CDlg_AIFill::RegisterToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnFill, t[UiTextId::Tooltip_Pen_AI_Fill], false);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], false);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], false);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], false);
}

// Same buttons and texts as RegisterToolTips, with only the last argument of Tip differing, so a
// new button needs a line in both.
void CDlg_AIFill::AddToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnFill, t[UiTextId::Tooltip_Pen_AI_Fill], true);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], true);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], true);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], true);
}

void CDlg_AIFill::SetModeButtonState(bool pressed) {
  m_radHand.SetChecked(pressed);
  m_radHand.update();
}

void CDlg_AIFill::EnableApplyButtons(bool enable) {
  m_btnReset.SetDisabled(!enable);
  m_btnSave.SetDisabled(!enable);
  m_btnReset.update();
  m_btnSave.update();
}

void CDlg_AIFill::OnCommand(int id) {
  EditToolHost* main = m_host;
  // Clicks do nothing until the host is set. m_preview is used without a check of its own, so it
  // must be set whenever m_host is.
  if (!main) return;
  PagePreview& preview = *m_preview;
  switch (id) {
    case 1002:
      // The preview's fill answers 0 outside fill mode too: ask first.
      if (!preview.IsAIFilling()) return;
      // 0 means the fill was applied; any other result leaves the hand tool flag and the buttons
      // as they were.
      if (preview.ApplyAIFill() == 0) {
        m_bHandTool = false;
        EnableApplyButtons(true);
      }
      break;
    // The shared actions get the address of m_bHandTool, so they can change the flag themselves.
    case 1004: SharedSave(&m_bHandTool); break;
    case 1005: SharedReset(&m_bHandTool); break;
    case 1003: SharedCancel(&m_bHandTool); break;
    default: break;
  }
}
