/*
 * Runs a row of controls that turns the active view step by step. OnInitDialog dresses and places
 * the controls, and clicks then arrive in OnCommand by control id. The two arrow buttons add to or
 * take from m_fAngle, the one piece of state kept between clicks, and hand the total to the
 * preview. Save, Reset and Cancel go to the shared handlers of the base panel.
 */
#include "imaging/CDlg_Rotate.h"

#include <QRegularExpressionValidator>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "config/UiTextTable.h"
#include "roles/PagePreview.h"

CDlg_Rotate::CDlg_Rotate() : ToolPanel(dlu::Size(200, 24)) {
  // The validator lets only digits be typed, so no sign or decimal point reaches the step parser.
  // The pattern also accepts an empty box, so OnCommand can be run with an empty step text. The
  // edit box is its parent and deletes it.
  m_editStep.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &m_editStep));
  QObject::connect(&m_btnLeft, &QPushButton::clicked, [this] { OnCommand(1002); });
  QObject::connect(&m_btnRight, &QPushButton::clicked, [this] { OnCommand(1003); });
  // In a Qt dialog an auto-default button can be pressed by Enter. With this off, Enter in the
  // step box does not turn the view.
  m_btnLeft.setAutoDefault(false);
  m_btnRight.setAutoDefault(false);
}
CDlg_Rotate::~CDlg_Rotate() = default;

BOOL CDlg_Rotate::OnInitDialog() {
  m_editStep.setText(QStringLiteral("1"));
  SetUpWindow(edittools::PopupKind::kRotate, u"curve\\add\\normal.png");
  RegisterToolTips();
  m_picSplit.SetImage(Skin(u"splitLine.png"));
  SetButtonSkin(m_btnReset, u"reset\\");
  SetButtonSkin(m_btnSave, u"save\\");
  SetButtonSkin(m_btnCancel, u"cancel\\");
  // There is nothing to save or reset before the first turn; OnCommand enables both buttons after
  // one.
  EnableApplyButtons(false);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnLeft, &m_editStep, &m_btnRight}) DarkControl(w);
  m_btnLeft.setGeometry(dlu::Rect(2, 6, 17, 14));
  m_editStep.setGeometry(dlu::Rect(22, 7, 23, 12));
  m_btnRight.setGeometry(dlu::Rect(49, 6, 17, 14));
  const QSize b = SkinSize(u"Crop\\normal2.png");
  const int y = (height() - b.height()) / 2;
  // The buttons are placed from the right edge inwards, 5 pixels apart, all in the size of one
  // skin picture. With a width of 400 and a picture 60 wide, Cancel starts at 335, Save at 270 and
  // Reset at 205, and the split line ends at 200.
  int right = width() - 5;
  for (controls::FButton* button : {&m_btnCancel, &m_btnSave, &m_btnReset}) {
    button->setGeometry(right - b.width(), y, b.width(), b.height());
    right -= b.width() + 5;
  }
  // The size comes from the picture loaded by SetImage above, so that call has to stay ahead of
  // this one.
  const QSize line = m_picSplit.Picture().size();
  m_picSplit.setGeometry(right - line.width(), (height() - line.height()) / 2, line.width(), line.height());
  for (controls::FButtonBase* c : std::initializer_list<controls::FButtonBase*>{&m_picSplit, &m_btnReset, &m_btnSave,
                                                                               &m_btnCancel})
    c->SetParentMemDC(&m_memDC);
  return TRUE;
}

void CDlg_Rotate::RegisterToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnLeft, t[UiTextId::Tooltip_RotateManual_ToLeft], false);
  Tip(&m_btnRight, t[UiTextId::Tooltip_RotateManual_ToRight], false);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], false);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], false);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], false);
}

// Walks the same five buttons as RegisterToolTips but passes true as the last argument of Tip. A
// new button needs a line in both.
void CDlg_Rotate::AddToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnLeft, t[UiTextId::Tooltip_RotateManual_ToLeft], true);
  Tip(&m_btnRight, t[UiTextId::Tooltip_RotateManual_ToRight], true);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], true);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], true);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], true);
}

// Cancel is left out on purpose of the call: it stays usable whether or not the view was turned.
void CDlg_Rotate::EnableApplyButtons(bool enable) {
  m_btnReset.SetDisabled(!enable);
  m_btnSave.SetDisabled(!enable);
  m_btnReset.update();
  m_btnSave.update();
}

void CDlg_Rotate::OnCommand(int id) {
  EditToolHost* main = m_host;
  switch (id) {
    case 1002:
    case 1003: {
      const QString text = m_editStep.text();
      // The view points into the buffer of `text` without copying it, so `text` must stay alive
      // and unchanged during the call.
      const float step = edittools::RotateStep(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                                   static_cast<size_t>(text.size())));
      // Both arrows share this case; the last argument is true for the left one, 1002.
      m_fAngle = edittools::StepAngle(m_fAngle, step, id == 1002);
      // The preview gets the accumulated angle, not the step, so m_fAngle has to be updated first.
      if (main) m_preview->RotateActiveView(m_fAngle);
      EnableApplyButtons(true);
      break;
    }
    // Save and Cancel keep the angle: the view library turns by it less the
    // angle its page was loaded at, so a saved turn is not applied twice.
    case 1004: SharedSave(nullptr); break;
    case 1006: SharedReset(nullptr); break;
    case 1005: SharedCancel(nullptr); break;
    default: break;
  }
}
