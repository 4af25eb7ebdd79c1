// What the operator sees during an online job, shown on the GUI thread for
// a job running on the busy dialog's worker thread (each call blocks until
// answered): system boxes through the message-box hook, the program's own
// boxes owned by the busy dialog, and the .docx save dialog.
#pragma once

#include <atomic>

#include "jobs/online/OnlineJobs.h"

class AppSettings;
class QWidget;
class StoreBooks;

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

// What one busy dialog holds for the online jobs, made when it opens and
// dropped when it closes: the easy handle, the credentials the last token
// request read, the operator's side and the client over them.
struct OnlineBusyState {
  OnlineBusyState(QWidget* busyDialog, AppSettings& settings, StoreBooks& store, const std::atomic<int>* cancel)
      : ui(busyDialog),
        client{curlHandle, onlineClientId, onlineClientSecret, settings, store, ui, {{}, 0, cancel}} {}
  OnlineBusyState(const OnlineBusyState&) = delete;
  OnlineBusyState& operator=(const OnlineBusyState&) = delete;

  CurlHandle curlHandle;  // Get() null: the dialog says "curl_easy_init failed"
  std::string onlineClientId, onlineClientSecret;
  OnlineJobDialogs ui;
  OnlineClient client;
};

}  // namespace online
