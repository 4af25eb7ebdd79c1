// The video-recording settings dialog (dialog 1055): format, size, frame
// rate, compression and folder of recordings. Recording is not available
// yet: the dialog tells the operator so.
#pragma once

class QWidget;

class CDlg_StartVideo {
 public:
  explicit CDlg_StartVideo(QWidget* parent);
  ~CDlg_StartVideo();

  int DoModal();

 private:
  QWidget* parent_;
};
