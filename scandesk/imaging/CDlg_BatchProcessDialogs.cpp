/*
 * Implements the small modal dialogs that collect the parameters of a batch command. A common
 * frame supplies the logo, the close button and the OK and Cancel buttons, with OK disabled at
 * first. On top of it sit a five-radio dialog, used for colour mode and rotation, a margin crop
 * dialog and a dialog with three sliders. Each input handler re-evaluates whether OK may be
 * pressed, and the crop and slider dialogs copy their controls into result members in OnOK, where
 * the caller reads them after DoModal. Derived OnInitDialog methods call the frame's version
 * first, since it resets the OK button.
 */
#include "imaging/CDlg_BatchProcessDialogs.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "imaging/core/BatchRules.h"

namespace {

using dialogs::kButtonStyle;
constexpr char kSliderStyle[] = "QSlider { background: #464646; }";

using dialogs::Q;
const UiTextTable& T() { return MainUiTexts(); }

}  // namespace

// --- Common frame ----------------------------------------------------------------------

CDlg_BatchProcessParam::CDlg_BatchProcessParam(QWidget* parent, QSize clientSize)
    : SkinnedDialog(parent, clientSize), m_picLogo(this, 1009), m_btnClose(this, 1010), m_btnOk(this), m_btnCancel(this) {
  m_picLogo.setGeometry(dlu::Rect(2, 2, 14, 12));
  m_btnClose.setGeometry(dlu::Rect(0, 0, 27, 17));
  for (QPushButton* b : {&m_btnOk, &m_btnCancel}) {
    b->setStyleSheet(kButtonStyle);
    // QPushButtons in a dialog are auto-default, which would let Enter press one of them. Together
    // with keyPressEvent this keeps Enter from confirming.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->resize(dlu::Size(50, 16));
  }
  QObject::connect(&m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCloseAsCancel(); });
}

CDlg_BatchProcessParam::~CDlg_BatchProcessParam() = default;

BOOL CDlg_BatchProcessParam::OnInitDialog() {
  PaintBackgroundImage(u"bg_small_bigToolbar.png", 1, 33, 1, 61);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  PlaceCloseButtonTopRight(this, &m_btnClose);
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);
  m_btnOk.setText(Q(T()[UiTextId::Setting_ButtonConfirm]));
  m_btnCancel.setText(Q(T()[UiTextId::Wizard_ButtonCancel]));
  // Nothing has been chosen yet; the derived dialogs enable the button when their input allows it.
  m_btnOk.setEnabled(false);
  PlaceButtons();
  return TRUE;
}

// Centres the buttons vertically in the bottom 61 pixels and leaves a tenth of the width between
// them. At width 400 the gap is 40, so OK ends at x 180 and Cancel starts at 220.
void CDlg_BatchProcessParam::PlaceButtons() {
  const int y = height() - 61 + (61 - m_btnOk.height()) / 2;
  const int gap = width() / 10;
  m_btnOk.move(width() / 2 - gap / 2 - m_btnOk.width(), y);
  m_btnCancel.move(width() / 2 + gap / 2, y);
}

void CDlg_BatchProcessParam::OnCommand(int id) {
  if (id == 1010) OnCloseAsCancel();
}

void CDlg_BatchProcessParam::keyPressEvent(QKeyEvent* e) {
  // Enter is swallowed, so a key press in a margin field cannot accept the dialog. Other keys go
  // on to the base class.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  SkinnedDialog::keyPressEvent(e);
}

void CDlg_BatchProcessParam::SkinRadio(controls::FRadioButton& radio) {
  const std::u16string normal = controls::SkinPath(u"RadioButton\\normal.png");
  radio.SetImages(normal, controls::SkinPath(u"RadioButton\\Normal_Selected.png"),
                  controls::SkinPath(u"RadioButton\\hover.png"), controls::SkinPath(u"RadioButton\\Down_Selected.png"),
                  normal);
  radio.SetParentMemDC(&m_memDC);
  radio.SetTextColor(0xFFFFFF);
  radio.SetTextAlign(0);
}

// --- Five choices -----------------------------------------------------------------------

CDlg_BatchProcessChoice::CDlg_BatchProcessChoice(QWidget* parent, std::array<Choice, 5> choices)
    : CDlg_BatchProcessParam(parent, dlu::Size(223, 181)), m_choices(choices) {
  // The radio at index i takes the id of choice i, and OnCommand relies on this pairing. The rows
  // start at 30, 48, 66, 84 and 102 dialog units.
  for (size_t i = 0; i < m_radios.size(); ++i) {
    m_radios[i].setParent(this);
    m_radios[i].SetDlgCtrlID(m_choices[i].id);
    m_radios[i].setGeometry(dlu::Rect(60, 30 + static_cast<int>(i) * 18, 140, 14));
  }
}

CDlg_BatchProcessChoice::~CDlg_BatchProcessChoice() = default;

BOOL CDlg_BatchProcessChoice::OnInitDialog() {
  CDlg_BatchProcessParam::OnInitDialog();
  // Captions are set here and not in the constructor, because a virtual call made there would not
  // reach the derived class's Caption.
  for (size_t i = 0; i < m_radios.size(); ++i) {
    SkinRadio(m_radios[i]);
    m_radios[i].SetWindowText(Caption(static_cast<int>(i)));
    m_radios[i].SetCaption(Caption(static_cast<int>(i)));
  }
  // Zero means no choice yet; the codes in both choice lists start at 1.
  m_nCode = 0;
  return TRUE;
}

void CDlg_BatchProcessChoice::OnCommand(int id) {
  for (size_t i = 0; i < m_choices.size(); ++i) {
    if (m_choices[i].id != id) continue;
    // All radios are cleared before the chosen one is set, so exactly one stays checked.
    for (controls::FRadioButton& r : m_radios) r.SetChecked(FALSE);
    m_radios[i].SetChecked(TRUE);
    m_nCode = m_choices[i].code;
    m_btnOk.setEnabled(true);
    return;
  }
  // An id that belongs to no choice, such as the close button's, is left to the common frame.
  CDlg_BatchProcessParam::OnCommand(id);
}

// Pairs each control id with the code it yields. The codes do not follow the rows: the fourth
// radio gives 6 and the fifth 5. Caption lists its texts by row, so both lists must be reordered
// together.
CDlg_BatchProcess_ClrMode::CDlg_BatchProcess_ClrMode(QWidget* parent)
    : CDlg_BatchProcessChoice(parent, {{{1002, 1}, {1003, 2}, {1004, 3}, {1005, 6}, {1006, 5}}}) {}

std::u16string CDlg_BatchProcess_ClrMode::Caption(int index) const {
  static constexpr UiTextId ids[] = {UiTextId::ScanOperator_ClrMode_clr, UiTextId::ScanOperator_ClrMode_gray,
                                     UiTextId::ScanOperator_ClrMode_bw, UiTextId::ScanOperator_ClrMode_RemoveBG,
                                     UiTextId::ScanOperator_ClrMode_WhitePaperSeal};
  return T()[ids[index]];
}

// Here the code equals the row number, so the third radio gives 3. The caption list has to keep
// the same order.
CDlg_BatchProcess_Rotate::CDlg_BatchProcess_Rotate(QWidget* parent)
    : CDlg_BatchProcessChoice(parent, {{{1002, 1}, {1003, 2}, {1004, 3}, {1005, 4}, {1006, 5}}}) {}

std::u16string CDlg_BatchProcess_Rotate::Caption(int index) const {
  static constexpr UiTextId ids[] = {
      UiTextId::Setting_BatchProcess_Rotate_left90, UiTextId::Setting_BatchProcess_Rotate_right90,
      UiTextId::Setting_BatchProcess_Rotate_CZMirror, UiTextId::Setting_BatchProcess_Rotate_SPMirror,
      UiTextId::Setting_BatchProcess_Rotate_180};
  return T()[ids[index]];
}

// --- Margin crop --------------------------------------------------------------------------

CDlg_BatchProcess_Crop::CDlg_BatchProcess_Crop(QWidget* parent)
    : CDlg_BatchProcessParam(parent, dlu::Size(327, 246)),
      m_lblType(this, 1019),
      m_lblMargins(this, 1006),
      m_radWhite(this, 1020),
      m_radRemove(this, 1021) {
  m_lblType.setGeometry(dlu::Rect(20, 28, 200, 12));
  m_radWhite.setGeometry(dlu::Rect(40, 44, 120, 14));
  m_radRemove.setGeometry(dlu::Rect(170, 44, 120, 14));
  m_lblMargins.setGeometry(dlu::Rect(20, 70, 200, 12));
  static constexpr int labelIds[] = {1002, 1003, 1004, 1005};
  for (int i = 0; i < 4; ++i) {
    // Fills a grid of two columns: index 0 is left at (40, 90), 1 right at (180, 90), 2 top at
    // (40, 120) and 3 bottom at (180, 120). The other methods of this dialog use the same index
    // order.
    const int x = 40 + (i % 2) * 140, y = 90 + (i / 2) * 30;
    m_labels[i].setParent(this);
    m_labels[i].SetDlgCtrlID(labelIds[i]);
    m_labels[i].setGeometry(dlu::Rect(x, y, 60, 14));
    m_edits[i].setParent(this);
    m_edits[i].setGeometry(dlu::Rect(x + 62, y, 30, 14));
    // Lets the user type digits only, but also leave the field empty, so readers go through
    // ParseMargin instead of expecting a number.
    m_edits[i].setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &m_edits[i]));
    m_edits[i].setText("0");
    m_spins[i].setParent(this);
    m_spins[i].setGeometry(dlu::Rect(x + 92, y, 10, 14));
    m_spins[i].setRange(0, 100);
    m_spins[i].setValue(0);
    m_spins[i].setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Connected after the initial values are set, so construction does not trigger the handlers.
    // Field and spin box then update each other, and OnMarginChanged breaks the loop.
    QObject::connect(&m_edits[i], &QLineEdit::textChanged, this, [this, i] { OnMarginChanged(i); });
    // The up-down control writes its buddy's text.
    QObject::connect(&m_spins[i], qOverload<int>(&QSpinBox::valueChanged), this,
                     [this, i](int v) { m_edits[i].setText(QString::number(v)); });
  }
}

CDlg_BatchProcess_Crop::~CDlg_BatchProcess_Crop() = default;

BOOL CDlg_BatchProcess_Crop::OnInitDialog() {
  CDlg_BatchProcessParam::OnInitDialog();
  for (controls::FStatic* l : {&m_lblType, &m_lblMargins}) {
    l->SetTextColor(0xFFFFFF);
    l->SetTextFormat(DT_LEFT);
    l->SetFont(u"tahoma", 10, TRUE, 0, 0);
    l->SetParentMemDC(&m_memDC);
  }
  m_lblType.SetText(T()[UiTextId::Setting_BatchProcess_Crop_ProcessType]);
  m_lblMargins.SetText(T()[UiTextId::Setting_BatchProcess_Crop_MarginSetting]);
  SkinRadio(m_radWhite);
  SkinRadio(m_radRemove);
  m_radWhite.SetWindowText(T()[UiTextId::Setting_BatchProcess_Crop_SetWhite]);
  m_radRemove.SetWindowText(T()[UiTextId::Setting_BatchProcess_Crop_Remove]);
  static constexpr UiTextId labels[] = {
      UiTextId::Setting_BatchProcess_Crop_LeftMargin, UiTextId::Setting_BatchProcess_Crop_RightMargin,
      UiTextId::Setting_BatchProcess_Crop_TopMargin, UiTextId::Setting_BatchProcess_Crop_BottomMargin};
  for (int i = 0; i < 4; ++i) {
    m_labels[i].SetTextColor(0xFFFFFF);
    m_labels[i].SetTextFormat(DT_LEFT);
    m_labels[i].SetFont(u"宋体", 9.5f, FALSE, 0, 0);
    m_labels[i].SetParentMemDC(&m_memDC);
    m_labels[i].SetText(T()[labels[i]]);
  }
  UpdateOk();
  return TRUE;
}

void CDlg_BatchProcess_Crop::OnCommand(int id) {
  if (id == 1020 || id == 1021) {
    // The type is 1 for the white radio and 2 for the remove radio. It takes part in the OK rule,
    // so the button is evaluated again.
    m_nType = id == 1020 ? 1 : 2;
    m_radWhite.SetChecked(id == 1020);
    m_radRemove.SetChecked(id == 1021);
    UpdateOk();
    return;
  }
  CDlg_BatchProcessParam::OnCommand(id);
}

void CDlg_BatchProcess_Crop::OnMarginChanged(int index) {
  QLineEdit& edit = m_edits[index];
  if (imaging::MarginTextTooLarge(edit.text().toStdU16String())) {
    edit.setText("100");  // re-enters here with an accepted value
    edit.setCursorPosition(edit.text().size());
    // The nested call made by setText has already updated the spin box and the OK button.
    return;
  }
  // Without the block the spin box would write its number back into the field while the user
  // types, turning "05" into "5" and moving the cursor.
  const QSignalBlocker block(m_spins[index]);
  m_spins[index].setValue(imaging::ParseMargin(edit.text().toStdU16String()));
  UpdateOk();
}

void CDlg_BatchProcess_Crop::UpdateOk() {
  auto v = [this](int i) { return imaging::ParseMargin(m_edits[i].text().toStdU16String()); };
  // CropOkEnabled takes left, top, right, bottom, while the fields are indexed left, right, top,
  // bottom; hence the order 0, 2, 1, 3.
  m_btnOk.setEnabled(imaging::CropOkEnabled(m_nType, v(0), v(2), v(1), v(3)));
}

void CDlg_BatchProcess_Crop::OnOK() {
  auto v = [this](int i) { return imaging::ParseMargin(m_edits[i].text().toStdU16String()); };
  // Read from the texts, the same source UpdateOk judged, so the result matches what enabled the
  // button.
  m_nLeft = v(0);
  m_nRight = v(1);
  m_nTop = v(2);
  m_nBottom = v(3);
  EndDialog(IDOK);
}

// --- Saturation, contrast, sharpen ----------------------------------------------------------

CDlg_BatchProcess_BDQ::CDlg_BatchProcess_BDQ(QWidget* parent) : CDlg_BatchProcessParam(parent, dlu::Size(223, 181)) {
  static constexpr int labelIds[] = {1002, 1003, 1004}, valueIds[] = {1011, 1012, 1013};
  for (int i = 0; i < 3; ++i) {
    const int y = 36 + i * 26;
    m_labels[i].setParent(this);
    m_labels[i].SetDlgCtrlID(labelIds[i]);
    m_labels[i].setGeometry(dlu::Rect(14, y, 50, 14));
    m_sliders[i].setParent(this);
    m_sliders[i].setOrientation(Qt::Horizontal);
    m_sliders[i].setGeometry(dlu::Rect(66, y, 110, 14));
    m_sliders[i].setStyleSheet(kSliderStyle);
    m_values[i].setParent(this);
    m_values[i].SetDlgCtrlID(valueIds[i]);
    m_values[i].setGeometry(dlu::Rect(180, y, 24, 14));
    // One handler serves all three sliders, because the OK state depends on their positions
    // together.
    QObject::connect(&m_sliders[i], &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
  }
}

CDlg_BatchProcess_BDQ::~CDlg_BatchProcess_BDQ() = default;

BOOL CDlg_BatchProcess_BDQ::OnInitDialog() {
  CDlg_BatchProcessParam::OnInitDialog();
  static constexpr UiTextId names[] = {UiTextId::Setting_Saturation, UiTextId::Setting_Contrast,
                                       UiTextId::Setting_Sharpen};
  for (int i = 0; i < 3; ++i) {
    for (controls::FStatic* l : {&m_labels[i], &m_values[i]}) {
      l->SetTextColor(0xFFFFFF);
      l->SetParentMemDC(&m_memDC);
    }
    m_labels[i].SetTextFormat(DT_LEFT);
    m_labels[i].SetText(T()[names[i]]);
    // Written by hand because the signals are blocked below and OnSliderMoved does not run to fill
    // it in.
    m_values[i].SetText(u"0");
    // Setting up one slider while the others are not yet centred would otherwise run OnSliderMoved
    // on half-prepared values and could enable OK.
    const QSignalBlocker block(m_sliders[i]);
    m_sliders[i].setRange(0, 6);
    // Positions 0 to 6 stand for levels -3 to 3, so the middle position 3 is level 0, no change.
    m_sliders[i].setValue(3);
  }
  return TRUE;
}

void CDlg_BatchProcess_BDQ::OnSliderMoved() {
  for (int i = 0; i < 3; ++i) {
    // The label shows the level, not the position: position 5 reads 2 and position 1 reads -2.
    // AdjustOkEnabled below gets the raw positions.
    m_values[i].SetText(QString::number(m_sliders[i].value() - 3).toStdU16String());
    m_values[i].update();
  }
  m_btnOk.setEnabled(imaging::AdjustOkEnabled(m_sliders[0].value(), m_sliders[1].value(), m_sliders[2].value()));
}

void CDlg_BatchProcess_BDQ::OnOK() {
  // Stores levels from -3 to 3, which the batch command then packs into signed bytes.
  m_nSaturation = m_sliders[0].value() - 3;
  m_nContrast = m_sliders[1].value() - 3;
  m_nSharpen = m_sliders[2].value() - 3;
  EndDialog(IDOK);
}
