// The new-book wizard: names a new category and book and creates them. It
// cannot create books yet: it tells the operator so and ends with IDCANCEL.
#pragma once

class QWidget;

class CDlg_CreateBookNode {
 public:
  explicit CDlg_CreateBookNode(QWidget* parent);
  ~CDlg_CreateBookNode();

  int DoModal();

 private:
  QWidget* parent_;
};
