// The OCR settings dialog (dialog 166): the language or languages of the
// page and, for Chinese, the kind of document, asked before each local
// recognition. Recognition is not available yet: the dialog tells the
// operator so and ends with IDCANCEL, so no recognition starts.
#pragma once

#include <string>

class QWidget;

class CDlg_OcrSetting {
 public:
  explicit CDlg_OcrSetting(QWidget* parent);
  ~CDlg_OcrSetting();

  int DoModal();

  // After IDOK: the chosen language code and language list.
  int m_nLanguageCode = 0;
  std::u16string m_strLanguageList;

 private:
  QWidget* parent_;
};
