// The print dialog (dialog 196) for one page image. Printing is not built
// yet: the dialog tells the operator so.
#pragma once

#include <string>

class QWidget;

class CDlg_Print {
 public:
  explicit CDlg_Print(QWidget* parent);
  ~CDlg_Print();

  void SetImagePath(std::u16string path) { m_strImagePath = std::move(path); }
  int DoModal();

  std::u16string m_strImagePath;

 private:
  QWidget* parent_;
};
