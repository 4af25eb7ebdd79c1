// The OCR jobs of the busy dialog, Qt-free: recognising the page shown in
// the preview into a file the operator named, and the OCR branch of the
// export jobs (the halves of the chosen pages into one document in the
// export folder). Both drive a LocalOcrWorker; what they show and ask goes
// through an OcrJobHost, which the busy dialog implements.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ocr/LocalOcrWorker.h"

// What an OCR job needs of the busy dialog.
class OcrJobHost {
 public:
  virtual ~OcrJobHost() = default;
  // progressText := the `WaittingDlg` text of `key` ("InitEngine", "Ocr",
  // "Success", "ExitEngine", "Fail").
  virtual void SetProgressText(const char* key) = 0;
  // The result file is written: offer to open it (blocking, on the UI
  // thread: the private message WM_OCR_RESULT_READY).
  virtual void ResultReady(const std::u16string& path) = 0;
  // The engine did not start (`initFailed`) or the recognition failed, with
  // ocrcore's or the worker's code.
  virtual void ReportFailure(bool initFailed, int code) = 0;
  // The setting OcrSaveType names no output format; ocrcore was not started.
  virtual void ReportBadSaveType(int saveType) = 0;
  // The operator cancelled the busy dialog.
  virtual bool CancelRequested() const = 0;
};

// How the job sets up the worker.
struct OcrRunSettings {
  OcrProgressProc progress = nullptr;
  int outputFormat = kOcrFormatPdf;
  std::u16string language;
  int ocrOption = 0;  // the setting TQOCROptions
};

enum class OcrRunOutcome {
  kSucceeded,      // written; the host was asked to offer opening it
  kFailed,         // the engine or the recognition failed (reported)
  kNothingQueued,  // no page took part
  kCancelled,      // cancelled while queueing: nothing recognised
  kRefused,        // bad settings (OcrSaveType outside 0 to 3)
};

// Output format of a file extension chosen in the save dialog (trimmed,
// any case): "pdf" 0, "docx" 1, "xlsx" and "xls" 2, "txt" 5, "rtf" 4, else 0.
int OcrFormatFromExtension(std::u16string extension);
// Output format of the setting OcrSaveType (0 -> 1, 1 -> 2, 2 -> 5,
// 3 -> 0); none for other values.
std::optional<int> OcrFormatFromSaveType(int saveType);
// The ItemType a page must have in the export branch for TQOCROptions.
int OcrRequiredItemType(int ocrOptions);
// Filter of job 13's save dialog for TQOCROptions.
std::u16string OcrSaveFilter(int ocrOptions);
// The language of the export branch.
std::u16string OcrExportLanguage(int ocrOptions, const std::u16string& exporOcrLanguage);
// Job 13's source: the file of the preview's active view (show mode 0 the
// single view, 1 the left, 2 the right); empty for another mode.
std::u16string OcrPageSource(int showMode, const std::u16string& single, const std::u16string& left,
                             const std::u16string& right);
// Job 13's proposed name: the page's base name and "-%Y%m%d%H%M%S" of the
// local time `now`.
std::u16string OcrProposedName(const std::u16string& baseName, std::time_t now);
// Whether an existing output file is held open by another program (it
// cannot be opened for reading and writing).
bool OcrOutputHeldOpen(const std::u16string& path);

// Job 13 after the save dialog: recognises `source` into `output`.
OcrRunOutcome RunPageOcr(LocalOcrWorker& worker, OcrJobHost& host, const OcrRunSettings& settings,
                         const std::u16string& source, const std::u16string& output);

// One page of the export branch: its processed halves (left, then right),
// named by the page list's path rule; missing files are skipped.
struct OcrExportPage {
  bool checked = false;
  int itemType = 0;
  std::u16string leftHalf;
  std::u16string rightHalf;
};

struct OcrExportRequest {
  int tqocrOptions = 0;
  int ocrSaveType = 0;
  std::u16string exporOcrLanguage;
  std::u16string exportDirectory;
  // Pages of the selected book (all pages or the checked ones, filtered by
  // ItemType), or of every chosen book (job 8: the checked ones, no filter).
  std::vector<OcrExportPage> pages;
  bool allPages = false;
  bool filterByItemType = true;
  OcrProgressProc progress = nullptr;
};

// The export branch: the queued halves into one document (one half alone
// into its own file) in the export folder. `queued` receives ocrJobCount.
OcrRunOutcome RunExportOcr(LocalOcrWorker& worker, OcrJobHost& host, const OcrExportRequest& request,
                           int* queued = nullptr);
