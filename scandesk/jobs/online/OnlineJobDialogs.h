// What the operator sees during an online job, shown on the GUI thread for
// a job running on the busy dialog's worker thread (each call blocks until
// answered): system boxes through the message-box hook, the program's own
// boxes owned by the busy dialog, and the .docx save dialog.
#pragma once

#include "jobs/online/OnlineJobs.h"

class QWidget;

namespace online {

class OnlineJobDialogs : public OnlineJobUi {
 public:
  // `busyDialog` owns the missing-image box and the open prompt.
  explicit OnlineJobDialogs(QWidget* busyDialog) : busyDialog_(busyDialog) {}
  void SystemMessage(const std::u16string& text) override;
  void ImageMissing() override;
  void FileInUse() override;
  std::optional<std::string> AskOutputFile(const std::u16string& initialName) override;
  bool AskOpenResult() override;

 private:
  QWidget* busyDialog_;
};

}  // namespace online
