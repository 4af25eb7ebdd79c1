/*
 * Dialogs pass their controls and their background buffer to the Skin functions, which set images,
 * text and colours and hand the buffer on through SetParentMemDC. Captions come from the table
 * that MainUiTexts picks at the time of the call. Controls already skinned therefore keep their
 * old text until they are skinned again. Plain Qt controls take their look from the style sheets
 * at the end instead.
 */
#include "dialogbase/DialogSkin.h"

#include "dialogbase/MainUiTexts.h"
#include "config/UiTextTable.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "controls/SkinImage.h"

namespace dialogs {

std::u16string Trimmed(const std::u16string& s) { return U(Q(s).trimmed()); }

std::u16string Number(int n) {
  // The decimal digits and the minus sign are ASCII, so widening each char gives valid UTF-16: -12
  // becomes u"-12".
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

const std::u16string& Text(UiTextId id) { return MainUiTexts()[id]; }

std::u16string TextOr(UiTextId id, const char16_t* fallback) {
  // An empty table entry counts as missing. The result is a copy, unlike the reference Text
  // returns.
  const std::u16string& t = Text(id);
  return t.empty() ? std::u16string(fallback) : t;
}

// The suffix goes before the extension: "_2" gives close_normal_2.png. The normal image also fills
// the fourth slot, so no separate file is needed for it.
void SkinCloseButton(controls::FButton& button, controls::FMemDC* dc, const std::u16string& suffix) {
  const std::u16string normal = controls::SkinPath(u"SystemButton\\close_normal" + suffix + u".png");
  button.SetImages(normal, controls::SkinPath(u"SystemButton\\close_hover" + suffix + u".png"),
                   controls::SkinPath(u"SystemButton\\close_down" + suffix + u".png"), normal);
  button.SetParentMemDC(dc);
}

void SkinTitle(controls::FStatic& title, const std::u16string& text, controls::FMemDC* dc) {
  title.SetText(text);
  // 0 equals DT_LEFT combined with DT_TOP.
  title.SetTextFormat(0);
  title.SetTextColor(0xFFFFFF);
  title.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  title.SetParentMemDC(dc);
  title.update();
}

namespace {

// The skinned labels and radio buttons write in the dialogs' text font, as
// their style-sheet neighbours do, not in whatever the desktop's default is.
void UseDialogFont(QWidget& w) {
  QFont font(QStringLiteral("tahoma"));
  font.setPointSize(9);
  w.setFont(font);
}

}  // namespace

void SkinLabel(controls::FStatic& label, const std::u16string& text, controls::FMemDC* dc, COLORREF color,
               UINT format) {
  // A label that already has its own font keeps it, so a caller can choose one before skinning.
  if (!label.OwnedFont()) UseDialogFont(label);
  label.SetText(text);
  label.SetTextFormat(format);
  label.SetTextColor(color);
  label.SetParentMemDC(dc);
  label.update();
}

namespace {

void SkinTwoState(controls::FRadioButton& radio, const std::u16string& folder, const std::u16string& caption,
                  controls::FMemDC* dc) {
  // The folder is joined directly to the file names, so it must end with its separator:
  // "CheckBox\" gives "CheckBox\hover.png". Both the first and the last slot use normal.png.
  radio.SetImages(controls::SkinPath(folder + u"normal.png"), controls::SkinPath(folder + u"Normal_Selected.png"),
                  controls::SkinPath(folder + u"hover.png"), controls::SkinPath(folder + u"Down_Selected.png"),
                  controls::SkinPath(folder + u"normal.png"));
  radio.SetParentMemDC(dc);
  UseDialogFont(radio);
  radio.SetWindowText(caption);
  radio.update();
}

}  // namespace

void SkinRadio(controls::FRadioButton& radio, const std::u16string& caption, controls::FMemDC* dc) {
  SkinTwoState(radio, u"RadioButton\\", caption, dc);
}

void SkinCheckBox(controls::FCheckBox& box, const std::u16string& caption, controls::FMemDC* dc) {
  // Works because a check box can be passed as an FRadioButton; only the image folder differs.
  SkinTwoState(box, u"CheckBox\\", caption, dc);
}

// Order matters: among equally specific rules the later one wins, so a pressed button shows the
// pressed colour although the pointer also hovers over it. The focus rule changes only the border
// and combines with either background.
const char kButtonStyle[] =
    "QPushButton { background: #464646; color: white; border: 1px solid #8a8a8a;"
    " font-family: tahoma; font-size: 9pt; padding: 1px 6px; }"
    "QPushButton:hover { background: #535353; }"
    "QPushButton:pressed { background: #646464; }"
    "QPushButton:focus { border: 1px solid #d8d8d8; }"
    "QPushButton:disabled { color: #8a8a8a; }";
const char kEditStyle[] =
    "QLineEdit { background: white; color: black; border: 1px solid #8a8a8a; font-family: tahoma;"
    " font-size: 9pt; padding: 1px 3px; }"
    "QLineEdit:read-only { background: #e8e8e8; }";
// The drop-down list is a view of its own and needs its own colours.
const char kComboStyle[] =
    "QComboBox { background: #464646; color: white; border: 1px solid #8a8a8a; font-family: tahoma;"
    " font-size: 9pt; padding: 1px 4px; }"
    "QComboBox QAbstractItemView { background: #464646; color: white; selection-background-color: #646464; }";
const char kCheckStyle[] = "QCheckBox { color: white; background: transparent; font-family: tahoma; font-size: 9pt; }";
const char kSliderStyle[] = "QSlider { background: transparent; }";
// The zero top margin reserves no room for a title above the frame.
const char kGroupStyle[] =
    "QGroupBox { border: 1px solid #6e6e6e; margin-top: 0px; background: transparent; color: white; }";
const char kStaticStyle[] = "QLabel { color: white; background: transparent; font-family: tahoma; font-size: 9pt; }";

}  // namespace dialogs
