// The OCR settings dialog (dialog 166), asked before each local
// recognition: the language of the page (one of five presets, or a stored
// manual choice of several) and, for Chinese, the kind of document. Confirm
// stores OcrElseOption, OcrLanguage and TQOCROptions, saves Config.xml and
// ends with IDOK; the caller then reads m_nLanguageCode and
// m_strLanguageList. The close button stores nothing (IDCANCEL).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class SettingsHost;

class CDlg_OcrSetting : public SkinnedDialog {
 public:
  static constexpr int IDD = 166;
  explicit CDlg_OcrSetting(SettingsHost& host, QWidget* parent = nullptr);
  ~CDlg_OcrSetting() override;

  // After IDOK: the chosen language code and language list.
  int m_nLanguageCode = 2;
  std::u16string m_strLanguageList = u"ChinesePRC";

  void OnLanguageRadio(int id);
  void OnConfirm();

  // Controls by id, for tests: the eight language radios, the twelve boxes
  // (1010 to 1021) and the four kind radios; null for other ids.
  controls::FRadioButton* Choice(int id);
  QPushButton& ConfirmButton() { return m_btnConfirm; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SettingsHost& m_host;
  void InitSkin();
  void ApplyTexts();
  void LoadLanguageChoice();
  void LayoutChoices();
  void LoadDocKind();
  void ApplyDocKindVisibility();
  void CheckKind(int id);
  void ShowBoxes(bool show);
  void ShowSpecialKinds(bool show);

  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  QLabel m_lblPrompt, m_lblHint;
  QWidget m_frame;
  // 1003, 1002, 1008, 1024, 1007, 1022, 1023, 1009.
  std::array<controls::FRadioButton, 8> m_radLanguage;
  // 1010 to 1021.
  std::array<controls::FCheckBox, 12> m_chkLanguage;
  // 1028, 1025, 1026, 1027.
  std::array<controls::FRadioButton, 4> m_radKind;
  QPushButton m_btnConfirm;
};
