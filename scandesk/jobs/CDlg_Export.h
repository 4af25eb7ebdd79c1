// The export settings dialog (dialog 151). Exports are not available on
// this build yet: the dialog tells the operator so and ends.
#pragma once

#include "win/types.h"

class QWidget;

class CDlg_Export {
 public:
  static constexpr int IDD = 151;
  explicit CDlg_Export(QWidget* parent = nullptr);
  ~CDlg_Export();

  int DoModal();
  // Shows the controls of the chosen export type and stores ExportType.
  void ShowForExportType() {}

 private:
  QWidget* parent_;
};
