/*
 * Offers the programs to run as picture buttons and ends with the operator's choice in m_nChoice.
 * The constructor only places the controls; OnInitDialog then reads the language, paints the
 * background and gives the controls their pictures and captions. Clicks arrive in OnCommand by
 * control id: the scanner choice closes the dialog directly, while the others go through
 * ChooseCompanion, which closes it only once the companion has started. Captions and failure
 * messages share the language mode held in m_appData.
 */
#include "app/CDlg_Startup.h"

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "app/Startup.h"
#include "dialogbase/TextRules.h"
#include "config/LanguageMode.h"
#include "controls/SkinImage.h"
#include "ui/QtLanguage.h"
#include "ui/gdi.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/reasons.h"
#include "win/strings.h"

CDlg_Startup::CDlg_Startup()
    : SkinnedDialog(nullptr, dlu::Size(303, 192)),
      m_picLogo(this, 1008),
      m_btnScanner(this, 1002),
      m_btnVideo(this, 1005),
      m_btnPrint(this, 1006),
      m_btnClose(this, 1004),
      m_btnMin(this, 1003),
      m_lblError(this, 0) {
  m_btnClose.setGeometry(dlu::Rect(276, 0, 27, 17));
  m_picLogo.setGeometry(dlu::Rect(4, 1, 19, 18));
  m_btnMin.setGeometry(dlu::Rect(248, 0, 27, 17));
  // Hidden, as is the print button below, yet both still get their pictures and keep a case in
  // OnCommand.
  m_btnMin.hide();
  m_btnScanner.setGeometry(dlu::Rect(5, 40, 137, 112));
  m_btnVideo.setGeometry(dlu::Rect(159, 40, 137, 112));
  m_btnPrint.setGeometry(dlu::Rect(149, 1, 39, 33));
  m_btnPrint.hide();
  m_lblError.setGeometry(dlu::Rect(5, 156, 293, 32));
  m_lblError.SetText(u"");
}

CDlg_Startup::~CDlg_Startup() = default;

void CDlg_Startup::LoadLanguage() {
  // The launcher only reads: no salvage, no save.
  m_appData.SetNoSave(true);
  m_appData.Open(win::ResolveWritableProgramPath("Config.xml"));
  ui::SetQtLanguage(m_appData.GetLanguageMode() == kChineseLanguageMode,
                    QString::fromStdString(win::ProgramFolder()));
}

BOOL CDlg_Startup::OnInitDialog() {
  // Comes first: ApplyTexts at the end takes its captions and language mode from the m_appData
  // opened here.
  LoadLanguage();
  PaintBackgroundImage(u"bg_small_NoToolBar_white.png", 1, 33, 1, 33);
  ApplyRoundCorners(this);

  auto systemButton = [this](controls::FButton& b, const std::u16string& kind) {
    b.SetImages(controls::SkinPath(u"SystemButton\\" + kind + u"_normal.png"),
                controls::SkinPath(u"SystemButton\\" + kind + u"_hover.png"),
                controls::SkinPath(u"SystemButton\\" + kind + u"_down.png"),
                controls::SkinPath(u"SystemButton\\" + kind + u"_normal.png"));
    b.SetParentMemDC(&m_memDC);
  };
  systemButton(m_btnClose, u"close");
  systemButton(m_btnMin, u"min");
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);
  SetProductImages(m_btnScanner, u"startup\\tomeport\\");
  SetProductImages(m_btnVideo, u"startup\\Lumicast\\");
  SetProductImages(m_btnPrint, u"startup\\VelloxPrint\\");

  m_lblError.SetTextColor(0x2020C0);
  m_lblError.SetFont(u"tahoma", 9, FALSE, 0, 0);
  m_lblError.SetMultiLine();
  m_lblError.SetParentMemDC(&m_memDC);

  ApplyTexts();
  return TRUE;
}

void CDlg_Startup::SetProductImages(controls::FButton& button, const std::u16string& folder) {
  button.SetImages(controls::SkinPath(folder + u"normal.png"), controls::SkinPath(folder + u"hover.png"),
                   controls::SkinPath(folder + u"down.png"), controls::SkinPath(folder + u"disalbe.png"));
  button.SetParentMemDC(&m_memDC);
  StyleProductButton(button);
}

void CDlg_Startup::StyleProductButton(controls::FButton& button) {
  button.SetTextAlign(4);
  button.SetFontSize(12);
  button.SetTextColor(0);
  button.SetBold(1);
  button.SetFontName(u"微软雅黑");
}

void CDlg_Startup::ApplyTexts() {
  const UiTextTable& texts = m_appData.UiTexts();
  m_btnScanner.SetCaption(text::ProductTitle(m_appData.GetLanguageMode()));
  m_btnVideo.SetCaption(texts[UiTextId::MainDialog_Startup_Video]);
  m_btnPrint.SetCaption(texts[UiTextId::MainDialog_Startup_11Print]);
  m_btnScanner.update();
  m_btnVideo.update();
  m_btnPrint.update();
}

// The booth takes its language from the registry: it starts in the one the
// operator chose here.
win::LaunchResult CDlg_Startup::StartLumicast() const {
  // Written before the start, so that the booth finds it when it comes up; the value stays in the
  // registry even when the start fails.
  WriteLanguageModeToRegistry(m_appData.GetLanguageMode());
  return startup::StartCompanion(startup::kChoiceVideoBooth);
}

win::LaunchResult CDlg_Startup::StartVelloxPrint() {
  return startup::StartCompanion(startup::kChoicePrintProgram);
}

// Any value but kChoiceVideoBooth starts the print program, so the scanner choice must not be
// passed in.
void CDlg_Startup::ChooseCompanion(int choice) {
  const win::LaunchResult r = choice == startup::kChoiceVideoBooth ? StartLumicast() : StartVelloxPrint();
  if (r.ok) {
    // Set only after a successful start and before the dialog ends; a failed attempt leaves
    // m_nChoice as it was, and the operator can choose again.
    m_nChoice = choice;
    EndDialog(IDOK);
    return;
  }
  // The reason arrives as UTF-8; in Chinese mode it is translated first, then widened for the
  // label.
  const bool chinese = m_appData.GetLanguageMode() == kChineseLanguageMode;
  m_lblError.SetText(text::CompanionStartFailed(m_appData.GetLanguageMode(),
                                                win::Utf8ToUtf16(chinese ? win::ReasonsInChinese(r.error) : r.error)));
  m_lblError.update();
}

void CDlg_Startup::OnCommand(int id) {
  switch (id) {
    case 1002:
      m_nChoice = startup::kChoiceScanner;
      EndDialog(IDOK);
      break;
    case 1005:
      ChooseCompanion(startup::kChoiceVideoBooth);
      break;
    case 1006:
      ChooseCompanion(startup::kChoicePrintProgram);
      break;
    case 1004:
      // m_nChoice still holds its initial -1 here, because each assignment to it in this class is
      // followed at once by the end of the dialog.
      EndDialog(IDCANCEL);
      break;
    case 1003:
      showMinimized();
      break;
    default:
      break;
  }
}
