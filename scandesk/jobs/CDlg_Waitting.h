// The busy dialog (dialog 150) through which the long operations run: a
// numbered job with five byte parameters, run modally. No job runs on this
// build yet: the dialog tells the operator so and ends with IDCANCEL.
#pragma once

#include <string>

#include "win/types.h"

class QWidget;

class CDlg_Waitting {
 public:
  explicit CDlg_Waitting(QWidget* parent);
  ~CDlg_Waitting();

  void SetJob(int job, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5);
  int DoModal();

  int jobCode = -1;
  // What the job returned; -1 while no job ran.
  int jobResult = -1;
  BYTE p1 = 1, p2 = 1, p3 = 1, p4 = 0, p5 = 0;
  // The recognition language of the OCR job: its code and language list.
  int ocrLanguageCode = 0;
  std::u16string ocrLanguageText;

 private:
  QWidget* parent_;
};
