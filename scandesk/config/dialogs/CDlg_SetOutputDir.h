// The output folder dialog (dialog 193): the books folder under which every
// category and book is kept, asked before the first book is made. It cannot
// change the folder yet: it tells the operator so.
#pragma once

class QWidget;

class CDlg_SetOutputDir {
 public:
  explicit CDlg_SetOutputDir(QWidget* parent);
  ~CDlg_SetOutputDir();

  int DoModal();

 private:
  QWidget* parent_;
};
