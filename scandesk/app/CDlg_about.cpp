#include "app/CDlg_about.h"

#include <algorithm>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "app/MainWindow.h"
#include "dialogbase/TextRules.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

namespace {

// The bottom margin of the background's nine-grid.
constexpr int kBackgroundBottom = 31;

}  // namespace

CDlg_about::CDlg_about(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(238, 93)),
      m_btnClose(this, 1004),
      m_picLogo(this, 1003),
      m_lblText(this, 1007) {
  m_btnClose.setGeometry(dlu::Rect(207, 1, 27, 17));
  m_picLogo.setGeometry(dlu::Rect(12, 25, 47, 43));
  // Four lines need more than the template's 41 units in the fonts found
  // here (lines holding Chinese are taller): the text reaches down to the
  // background's bottom margin, which the template leaves free.
  QRect text = dlu::Rect(68, 26, 162, 41);
  text.setBottom(std::max(text.bottom(), height() - kBackgroundBottom - 1));
  m_lblText.setGeometry(text);
}

CDlg_about::~CDlg_about() = default;

BOOL CDlg_about::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, kBackgroundBottom);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);

  const UiTextTable& texts = MainUiTexts();
  m_lblText.SetText(text::AboutText(texts[UiTextId::MainDialog_Caption], texts[UiTextId::MainDialog_Version],
                                    texts[UiTextId::MainDialog_CopyRight]));
  m_lblText.SetTextFormat(DT_LEFT);
  m_lblText.SetTextColor(0xFFFFFF);
  m_lblText.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblText.SetParentMemDC(&m_memDC);
  m_lblText.SetMultiLine();

  PlaceCloseButtonTopRight(this, &m_btnClose);
  return TRUE;
}

void CDlg_about::OnCommand(int id) {
  if (id == 1004) EndDialog(IDOK);
}
