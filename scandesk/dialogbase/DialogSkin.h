// What the settings dialogs share: text conversion, UI texts with their
// fallbacks, the skins of their close buttons, titles, labels, radio
// buttons and check boxes, and the look of their plain controls.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "config/UiTextKeys.h"
#include "win/types.h"

class QWidget;

namespace controls {
class FButton;
class FCheckBox;
class FMemDC;
class FRadioButton;
class FStatic;
}  // namespace controls

namespace dialogs {

// UTF-16 text to and from Qt.
inline QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<int>(s.size())); }
inline std::u16string U(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
std::u16string Trimmed(const std::u16string& s);
// "%d" of the number.
std::u16string Number(int n);

// The main window's UI text, or `fallback` when it is empty.
const std::u16string& Text(UiTextId id);
std::u16string TextOr(UiTextId id, const char16_t* fallback);

// The close button from "SystemButton\close_*.png" (`suffix` before the
// extension picks another set, "_2" the small one).
void SkinCloseButton(controls::FButton& button, controls::FMemDC* dc, const std::u16string& suffix = u"");
// A title: white, "Tahoma" 10 points, left-aligned.
void SkinTitle(controls::FStatic& title, const std::u16string& text, controls::FMemDC* dc);
// A label over the dialog background, repainted.
void SkinLabel(controls::FStatic& label, const std::u16string& text, controls::FMemDC* dc,
               COLORREF color = 0xFFFFFF, UINT format = 0);
// Radio buttons and check boxes from the five state images of "RadioButton\"
// or "CheckBox\", with their caption.
void SkinRadio(controls::FRadioButton& radio, const std::u16string& caption, controls::FMemDC* dc);
void SkinCheckBox(controls::FCheckBox& box, const std::u16string& caption, controls::FMemDC* dc);

// Style sheets of the plain controls: white text on 0x464646.
extern const char kButtonStyle[];
extern const char kEditStyle[];
extern const char kComboStyle[];
extern const char kCheckStyle[];
extern const char kSliderStyle[];
extern const char kGroupStyle[];
extern const char kStaticStyle[];

}  // namespace dialogs
