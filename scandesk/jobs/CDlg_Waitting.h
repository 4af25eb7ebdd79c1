// The busy dialog (dialog 150) through which the long operations run. The
// job runs on a worker thread of its own; the GUI thread plays the loading
// animation on a timer and paints the status text under it, and runs the
// dialogs a job shows (the job waits for them by a blocking send). When the
// job ends the dialog closes itself, unless the job failed or skipped
// something: then it stays open with what went wrong until closed.
#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "jobs/GuiThreadRunner.h"
#include "jobs/WaittingCore.h"
#include "jobs/online/OnlineLogin.h"
#include "ocr/LocalOcrWorker.h"
#include "ocr/OcrJobs.h"

class JobHost;
class JobsHost;
namespace online {
struct OnlineBusyState;
}

class CDlg_Waitting : public SkinnedDialog, public WaittingCore, public OcrJobHost, public GuiThreadRunner {
 public:
  static constexpr int IDD = 150;
  // Sent by an OCR job (blocking) with a pointer to the written file's path.
  static constexpr UINT WM_OCR_RESULT_READY = 0x271D;
  // `panels`: the main window's panels the jobs work on; by default the
  // window the dialog opens over, when that is the main window.
  explicit CDlg_Waitting(QWidget* parent, JobsHost* panels = nullptr);
  ~CDlg_Waitting() override;

  // Runs `task` on the GUI thread and waits for it (at once when called
  // there). Jobs show their dialogs through it.
  void RunOnGuiThread(const std::function<void()>& task) override;
  QWidget* DialogParent() override { return this; }
  // The jobs' host; the main window's panels unless a test sets another.
  void UseHost(std::unique_ptr<JobHost> host);

  // The progress of a recognition, reaching the open busy dialog.
  static void OcrProgressCallback(int percent);
  static CDlg_Waitting* OpenDialog();

  // The caller's copy of the job result (the same field as resultCode).
  int& jobResult = resultCode;
  int ocrLanguageCode = 0;

  // The OCR jobs' worker; stopped and joined with the dialog.
  LocalOcrWorker ocrWorker;
  // The online jobs' part, made at open and dropped at close.
  std::unique_ptr<online::OnlineBusyState> online;
  // The CA bundle the online client trusts; empty: the system's.
  std::string onlineCaFile;
  // The login dialog's fields that jobs 28 and 29 use; not owned.
  OnlineLogin* onlineLogin = nullptr;
  std::string GetAccessToken();

  // Offers to open the recognised file (the handler of WM_OCR_RESULT_READY).
  void OnOcrResultReady(const std::u16string& path);

  // --- OcrJobHost ---
  using WaittingCore::SetProgressText;
  void SetProgressText(const char* key) override;
  void ResultReady(const std::u16string& path) override;
  void ReportFailure(bool initFailed, int code) override;
  void ReportBadSaveType(int saveType) override;
  bool CancelRequested() const override { return IsCancelRequested(); }

  std::u16string gifPath;
  int finalFontSize = 16;
  static constexpr int kRunningPoints = 10;  // the status text under the animation
  int margin = 40;

  controls::FButton& CloseButton() { return closeButton; }
  // The status text's font at `points`.
  QFont StatusFont(int points) const;
  bool IsShowingFinalText() const { return finalShown_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int FrameDelayMs(int frame) const { return delays_[static_cast<size_t>(frame)]; }

 protected:
  void RunOcrJob(int job) override;
  void RunOcrExport(const OcrExportRequest& request) override;
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;
  // Esc is the close button's key: it cancels the job between its pages or
  // files, and closes the dialog once the job has ended.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void WorkerThread();
  void AnimationThread();
  void Draw_GdiPlus();
  void DrawStatusText(QPainter& p, const std::u16string& text, const QRect& r, int points);
  // The rounded shape and the close button's place, after a size change.
  void Reshape();
  // Wide enough for `text` at `points`: a status text is never cut.
  void WidenFor(const std::u16string& text, int points);
  void OnPaint(QPainter& p);
  void OnClose();
  void OnCloseButton();
  void LoadAnimation();
  void RecognizePreviewPage();
  void RunOnlineJob(int job);
  int IntSetting(const std::u16string& value) const;

  controls::FButton closeButton;
  JobsHost* panels_;
  std::unique_ptr<JobHost> ownedHost_;
  std::thread worker_;
  QTimer animation_;
  std::vector<QImage> frames_;
  std::vector<int> delays_;
  int frame_ = 0;
  QSize animationSize_;
  bool finalShown_ = false;
  bool closing_ = false;
};
