// The options dialog (dialog 145): language, resolution, image and PDF
// quality, file names, books folder, flattening and camera settings. The
// options cannot be changed yet: the dialog tells the operator so.
#pragma once

class QWidget;

class CDlg_Option {
 public:
  explicit CDlg_Option(QWidget* parent);
  ~CDlg_Option();

  int DoModal();

 private:
  QWidget* parent_;
};
