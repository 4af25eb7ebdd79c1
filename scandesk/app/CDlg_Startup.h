// The launcher (dialog 191): the scanner program or the video booth, or the
// close button to end. It reads Config.xml through an application data of
// its own, only for its captions (writing the default file on the first
// start), and never saves it. A companion program is started while the
// launcher is still open: when it does not start, the launcher says why and
// stays.
#pragma once

#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "config/CAppData.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"
#include "win/shell.h"

class CDlg_Startup : public SkinnedDialog {
 public:
  static constexpr int IDD = 191;
  CDlg_Startup();
  ~CDlg_Startup() override;

  // 0 scanner program, 1 video booth, 2 print program; set before IDOK.
  int m_nChoice = -1;

  // Start the companion program of a choice from the program folder; the
  // result says whether it started. The video booth starts in the
  // launcher's language.
  win::LaunchResult StartLumicast() const;
  static win::LaunchResult StartVelloxPrint();

  // What the operator reads when a companion program did not start.
  const std::u16string& ErrorText() const { return m_lblError.GetText(); }
  controls::FButton& ScannerButton() { return m_btnScanner; }
  controls::FButton& VideoButton() { return m_btnVideo; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void LoadLanguage();
  void ApplyTexts();
  void StyleProductButton(controls::FButton& button);
  void SetProductImages(controls::FButton& button, const std::u16string& folder);
  // Starts the companion of `choice`; IDOK on success, else the reason shown.
  void ChooseCompanion(int choice);

  controls::FPictureCtrl m_picLogo;
  controls::FButton m_btnScanner;
  controls::FButton m_btnVideo;
  controls::FButton m_btnPrint;
  controls::FButton m_btnClose;
  controls::FButton m_btnMin;
  controls::FStatic m_lblError;
  CAppData m_appData;
};
