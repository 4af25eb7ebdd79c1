/*
 * Lets the user choose size, colour and shape for drawing on the page and passes them to the
 * preview. The chosen colour is kept in the two shape buttons and the shape in m_nShape, so each
 * change can send the full set through DrawAnnotate. Swatches, the picker and the shape commands
 * go through ApplyDrawSettings, a new size through OnSizeChanged; both clear the way for drawing
 * by leaving the hand tool. Save, reset and cancel are left to the shared tool panel code.
 */
#include "imaging/CDlg_PenFill.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "config/UiTextTable.h"
#include "imaging/CDlg_ColorPicker.h"
#include "roles/PagePreview.h"

namespace {

// The palette: top row then bottom row, left to right.
constexpr COLORREF kPalette[8] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080, 0xFE00FF, 0x000080};

}  // namespace

CDlg_PenFill::CDlg_PenFill() : ToolPanel(dlu::Size(299, 27)) {
  // Swatch i has the id 1004 + i, and OnCommand subtracts 1004 to find it. COLORREF holds red in
  // its lowest byte, so 0x0000FF is red and 0xFF0000 blue.
  for (int i = 0; i < 8; ++i) {
    m_clr[i].setParent(this);
    m_clr[i].SetDlgCtrlID(1004 + i);
    m_clr[i].SetColor(kPalette[i], false);
  }
  m_btnEllipse.SetShape(1);
  m_btnRect.SetColor(0xFFFFFF, false);
  m_btnEllipse.SetColor(0xFFFFFF, false);
  for (int size = 1; size <= 29; ++size) m_cmbSize.addItem(QString::number(size), size);
  // Index 28 is size 29, the largest. The box reports choices by the user alone, so neither this
  // nor the filling draws anything.
  m_cmbSize.setCurrentIndex(28);
  QObject::connect(&m_cmbSize, QOverload<int>::of(&QComboBox::activated), [this](int) { OnSizeChanged(); });
}
CDlg_PenFill::~CDlg_PenFill() = default;

BOOL CDlg_PenFill::OnInitDialog() {
  SetUpWindow(std::nullopt, {});
  SetButtonSkin(m_btnPicker, u"ColorPicker\\");
  SetButtonSkin(m_btnBrush, u"Brush\\");
  m_picSplit1.SetImage(Skin(u"splitLine.png"));
  m_picSplit2.SetImage(Skin(u"splitLine.png"));
  m_radHand.SetImages(Skin(u"curve\\hand\\normal.png"), Skin(u"curve\\hand\\normalSel.png"),
                      Skin(u"curve\\hand\\hover.png"), Skin(u"curve\\hand\\downSel.png"),
                      Skin(u"curve\\hand\\disabled.png"));
  SetButtonSkin(m_btnReset, u"reset\\");
  SetButtonSkin(m_btnSave, u"save\\");
  SetButtonSkin(m_btnCancel, u"cancel\\");
  // Reset and Save start disabled and stay so until EnableApplyButtons is called with true.
  EnableApplyButtons(false);
  // Two digits and the arrow in 27 dialog units.
  m_cmbSize.setStyleSheet(QStringLiteral("QComboBox{background-color:#464646;color:white;padding:0 1px;}"
                                         "QComboBox::drop-down{width:11px;}"));

  // Template places.
  m_btnRect.setGeometry(dlu::Rect(0, 3, 22, 19));
  m_btnEllipse.setGeometry(dlu::Rect(22, 3, 20, 19));
  m_cmbSize.setGeometry(dlu::Rect(51, 7, 27, 12));
  m_btnPicker.setGeometry(dlu::Rect(137, 2, 25, 22));

  // Two rows of four swatches, a px square, ending 2 px left of the picker.
  const QRect picker = m_btnPicker.geometry();
  // Take a picker at left 200, top 3, 40 wide and 44 high: a is 20 and rowRight 198, so the
  // columns start at 118, 138, 158 and 178. The rows start at 2 and 28 and end at 21 and 47, one
  // pixel beyond the picker above and below.
  const int a = picker.width() / 2;
  const int rowRight = picker.left() - 2;
  for (int i = 0; i < 8; ++i) {
    const int col = i % 4;
    const int top = i < 4 ? picker.top() - 1 : picker.bottom() + 1 + 1 - a;
    m_clr[i].setGeometry(rowRight - (4 - col) * a, top, a, a);
  }

  // The right-hand group, from Cancel leftwards.
  const QSize b = SkinSize(u"Crop\\normal2.png");
  const int y = (height() - b.height()) / 2;
  // right is the edge the next button ends at. In a panel 500 wide with buttons of 24, Cancel
  // starts at 471, Save at 445 and Reset at 419, and the hand then ends at 417.
  int right = width() - 5;
  for (controls::FButton* button : {&m_btnCancel, &m_btnSave, &m_btnReset}) {
    button->setGeometry(right - b.width(), y, b.width(), b.height());
    right -= b.width() + 2;
  }
  const int handWidth = SkinSize(u"curve\\hand\\normal.png").width();
  m_radHand.setGeometry(right - handWidth, y, handWidth, b.height());
  // The size comes from the loaded picture, so SetImage has to run before this.
  const QSize line = m_picSplit2.Picture().size();
  m_picSplit2.setGeometry(m_radHand.x() - 2 - line.width(), (height() - line.height()) / 2, line.width(),
                          line.height());
  m_picSplit1.setGeometry(65, (height() - line.height()) / 2, line.width(), line.height());

  std::vector<controls::FButtonBase*> skinned{&m_btnRect, &m_btnEllipse, &m_picSplit1, &m_btnPicker, &m_picSplit2,
                                              &m_radHand, &m_btnReset,   &m_btnSave,   &m_btnCancel, &m_btnBrush};
  for (controls::FClr& c : m_clr) skinned.push_back(&c);
  for (controls::FButtonBase* c : skinned) c->SetParentMemDC(&m_memDC);
  RegisterToolTips();
  m_btnBrush.hide();
  return TRUE;
}

void CDlg_PenFill::RegisterToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnRect, t[UiTextId::Tooltip_Pen_Rect], false);
  Tip(&m_btnEllipse, t[UiTextId::Tooltip_Pen_Elllipse], false);
  Tip(&m_btnPicker, t[UiTextId::Tooltip_Pen_ClrPicker], false);
  Tip(&m_radHand, t[UiTextId::Tooltip_Curve_BackToPageView], false);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], false);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], false);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], false);
  Tip(&m_btnBrush, t[UiTextId::Tooltip_Pen_Brush], false);
}

// Names the same controls and texts as RegisterToolTips but passes true to Tip; a new tip has to
// be entered in both.
void CDlg_PenFill::AddToolTips() {
  const UiTextTable& t = MainUiTexts();
  Tip(&m_btnRect, t[UiTextId::Tooltip_Pen_Rect], true);
  Tip(&m_btnEllipse, t[UiTextId::Tooltip_Pen_Elllipse], true);
  Tip(&m_btnPicker, t[UiTextId::Tooltip_Pen_ClrPicker], true);
  Tip(&m_radHand, t[UiTextId::Tooltip_Curve_BackToPageView], true);
  Tip(&m_btnReset, t[UiTextId::Tooltip_Source], true);
  Tip(&m_btnSave, t[UiTextId::Tooltip_Save], true);
  Tip(&m_btnCancel, t[UiTextId::Tooltip_Cancel], true);
  Tip(&m_btnBrush, t[UiTextId::Tooltip_Pen_Brush], true);
}

void CDlg_PenFill::EnableApplyButtons(bool enable) {
  m_btnReset.SetDisabled(!enable);
  m_btnSave.SetDisabled(!enable);
  m_btnReset.update();
  m_btnSave.update();
}

// The colour is read from m_btnRect, which SetShapeColour keeps equal to the ellipse's, so a new
// colour has to be set before this call. The shape is remembered even without a host; with no size
// selected nothing changes.
void CDlg_PenFill::ApplyDrawSettings(int shape) {
  const int index = m_cmbSize.currentIndex();
  if (index < 0) return;
  if (m_host)
    m_preview->DrawAnnotate(m_cmbSize.itemData(index).toInt(), m_btnRect.GetColor(), shape);
  m_nShape = shape;
}

void CDlg_PenFill::SetShapeColour(COLORREF colour) {
  m_btnRect.SetColor(colour, false);
  m_btnEllipse.SetColor(colour, false);
}

// Sends the new size with the last shape: after command 1013 that is 6, whereas a swatch or the
// picker goes back to 5.
void CDlg_PenFill::OnSizeChanged() {
  const int index = m_cmbSize.currentIndex();
  if (index >= 0)
    if (m_host)
      m_preview->DrawAnnotate(m_cmbSize.itemData(index).toInt(), m_btnRect.GetColor(), m_nShape);
  m_bHandTool = false;
}

void CDlg_PenFill::OnCommand(int id) {
  EditToolHost* main = m_host;
  if (id >= 1004 && id <= 1011) {
    SetShapeColour(m_clr[id - 1004].GetColor());
    ApplyDrawSettings(5);
    m_bHandTool = false;
    return;
  }
  switch (id) {
    case 1012: {
      CDlg_ColorPicker picker(nullptr);
      // DoModal returns when the picker has closed, so the colour is read after the user's choice.
      picker.DoModal();
      SetShapeColour(picker.GetColor());
      ApplyDrawSettings(5);
      m_bHandTool = false;
      break;
    }
    case 1014:
      ApplyDrawSettings(5);
      m_bHandTool = false;
      break;
    case 1013:
      ApplyDrawSettings(6);
      m_bHandTool = false;
      break;
    case 1017: OnSizeChanged(); break;
    case 1021:
      // Drawing ends in the preview before the flag says that the hand is active. The test of the
      // host covers m_preview too, so the two have to be set together.
      if (main) m_preview->EndAnnotate();
      m_radHand.SetChecked(TRUE);
      m_bHandTool = true;
      break;
    // The shared handlers get the flag's address, so m_bHandTool can differ after they return.
    case 1016: SharedSave(&m_bHandTool); break;
    case 1020: SharedReset(&m_bHandTool); break;
    case 1019: SharedCancel(&m_bHandTool); break;
    default: break;
  }
}
