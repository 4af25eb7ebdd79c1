/*
 * Carries out the page and export OCR jobs on a LocalOcrWorker and maps the user's choices to its
 * settings. Both jobs start the engine, queue their files and then share one sequence that wakes
 * the worker, waits, reports through the host and shuts the engine down. The export job first
 * turns the save type into a format and picks the page halves to queue. The small functions before
 * them translate extensions, save types and OCR options, and propose or check output names.
 */
#include "ocr/OcrJobs.h"

#include <fcntl.h>
#include <unistd.h>

#include "win/paths.h"
#include "win/strings.h"

namespace {

std::u16string Trimmed(const std::u16string& s) {
  const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

using win::Lower;
using win::Exists;

// Steps shared by both jobs once the files are queued: run, offer the
// result, report a failure, shut the engine down.
OcrRunOutcome RecogniseQueued(LocalOcrWorker& worker, OcrJobHost& host, const std::u16string& output) {
  worker.Wake();
  host.SetProgressText("Ocr");
  // The result may be read only after this wait, since the worker writes it at the end of the
  // pass.
  worker.WaitDone();
  const int result = worker.LastResult();
  OcrRunOutcome outcome = OcrRunOutcome::kSucceeded;
  if (result == 0) {
    // An empty output means the worker made up the name, so the path is asked from it.
    host.ResultReady(output.empty() ? worker.OutputPath() : output);
    host.SetProgressText("Success");
  } else {
    host.SetProgressText("Fail");
    host.ReportFailure(false, result);
    outcome = OcrRunOutcome::kFailed;
  }
  host.SetProgressText("ExitEngine");
  worker.Stop();
  // Waits for the engine's shutdown on the worker's thread; the first wait used up the signal of
  // the pass.
  worker.WaitDone();
  return outcome;
}

// Configures and starts the worker; false (reported, worker stopped) when
// the engine did not start.
bool StartWorker(LocalOcrWorker& worker, OcrJobHost& host, const OcrRunSettings& settings) {
  worker.SetProgressCallback(settings.progress);
  worker.SetOutputFormat(settings.outputFormat);
  worker.SetLanguage(settings.language);
  worker.SetOcrOption(settings.ocrOption);
  const int started = worker.Start();
  host.SetProgressText("InitEngine");
  if (started == 0) return true;
  host.SetProgressText("Fail");
  host.ReportFailure(true, worker.InitResult());
  // Start creates the thread before it initialises the engine, so the thread has to be ended after
  // a failed start too.
  worker.Stop();
  worker.WaitDone();
  return false;
}

}  // namespace

int OcrFormatFromExtension(std::u16string extension) {
  extension = Lower(Trimmed(extension));
  // One leading dot is dropped after trimming and lowering, so " .XLSX " becomes "xlsx". An empty
  // or unknown extension falls through to PDF.
  if (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
  if (extension == u"docx") return kOcrFormatRtf;
  // The tool bar's save dialog offers .xls: it gets the spreadsheet too.
  if (extension == u"xlsx" || extension == u"xls") return kOcrFormatXls;
  if (extension == u"txt") return kOcrFormatTxt;
  if (extension == u"rtf") return kOcrFormatRtfSingle;
  return kOcrFormatPdf;
}

std::optional<int> OcrFormatFromSaveType(int saveType) {
  switch (saveType) {
    case 0: return kOcrFormatRtf;
    case 1: return kOcrFormatXls;
    case 2: return kOcrFormatTxt;
    case 3: return kOcrFormatPdf;
    default: return std::nullopt;
  }
}

int OcrRequiredItemType(int ocrOptions) {
  // Options 2 and 3 map crosswise to item types 3 and 2; do not replace this with the option's own
  // value.
  switch (ocrOptions) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

std::u16string OcrSaveFilter(int ocrOptions) {
  if (ocrOptions == 1) return u"Doc File(*.rtf)|*.rtf||";
  if (ocrOptions == 2 || ocrOptions == 3) return u"Excel File(*.xls)|*.xls||";
  return u"Doc File(*.rtf)|*.rtf|Xls File(*.xls;)|*.xls;|Searchable Pdf File(*.pdf;)|*.pdf;|"
         u"Txt File(*.txt;)|*.txt;||";
}

std::u16string OcrExportLanguage(int ocrOptions, const std::u16string& exporOcrLanguage) {
  // A non-zero option forces the language that selects recognition index 0, since the worker
  // ignores the option for non-Chinese engines.
  return ocrOptions != 0 ? u"chineseprc" : exporOcrLanguage;
}

std::u16string OcrPageSource(int showMode, const std::u16string& single, const std::u16string& left,
                             const std::u16string& right) {
  switch (showMode) {
    case 0: return single;
    case 1: return left;
    case 2: return right;
    default: return u"";
  }
}

std::u16string OcrProposedName(const std::u16string& baseName, std::time_t now) {
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  // Appends for example "-20240131090507", so that proposals made in different seconds differ.
  std::strftime(stamp, sizeof stamp, "-%Y%m%d%H%M%S", &t);
  return baseName + win::Utf8ToUtf16(stamp);
}

bool OcrOutputHeldOpen(const std::u16string& path) {
  const std::string p = win::Utf16ToUtf8(path);
  if (!win::FileExists(p)) return false;
  // Opened without O_CREAT or O_TRUNC, so the probe neither creates the file nor changes its
  // content.
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

OcrRunOutcome RunPageOcr(LocalOcrWorker& worker, OcrJobHost& host, const OcrRunSettings& settings,
                         const std::u16string& source, const std::u16string& output) {
  if (!StartWorker(worker, host, settings)) return OcrRunOutcome::kFailed;
  // A single job takes the worker's one-file path, which writes to the given output or makes up a
  // name when it is empty.
  worker.AddJob(source, output);
  return RecogniseQueued(worker, host, output);
}

OcrRunOutcome RunExportOcr(LocalOcrWorker& worker, OcrJobHost& host, const OcrExportRequest& request,
                           int* queued) {
  // Set before the first return, so the caller reads 0 when the job is refused or the engine does
  // not start.
  if (queued != nullptr) *queued = 0;
  const std::optional<int> format = OcrFormatFromSaveType(request.ocrSaveType);
  if (!format) {
    host.SetProgressText("Fail");
    host.ReportBadSaveType(request.ocrSaveType);
    return OcrRunOutcome::kRefused;
  }
  std::u16string folder = request.exportDirectory;
  // The worker appends the file name directly to this folder, so the separator has to be there
  // already.
  if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'/';
  OcrRunSettings settings;
  settings.progress = request.progress;
  settings.outputFormat = *format;
  settings.language = OcrExportLanguage(request.tqocrOptions, request.exporOcrLanguage);
  settings.ocrOption = request.tqocrOptions;
  if (!StartWorker(worker, host, settings)) return OcrRunOutcome::kFailed;
  worker.SetOutputDir(folder);
  const int itemType = OcrRequiredItemType(request.tqocrOptions);
  int count = 0;
  for (const OcrExportPage& page : request.pages) {
    // The worker is stopped when the busy dialog goes.
    if (host.CancelRequested()) return OcrRunOutcome::kCancelled;
    if (!(request.allPages || page.checked)) continue;
    // With the filter on, option 2 keeps pages of item type 3 and option 0 those of type 0.
    if (request.filterByItemType && page.itemType != itemType) continue;
    // Left before right, page by page: this is the order in which a combined output receives the
    // images. A half that does not exist is skipped.
    for (const std::u16string* half : {&page.leftHalf, &page.rightHalf})
      if (Exists(*half)) {
        // The empty target lets the worker name the output: one queued half gets a name from its
        // source, several share one stamped name.
        worker.AddJob(*half, u"");
        ++count;
        if (queued != nullptr) *queued = count;
      }
  }
  // Must come before the wake-up, because a pass over an empty queue never signals its end and the
  // wait would not return.
  if (count == 0) return OcrRunOutcome::kNothingQueued;
  return RecogniseQueued(worker, host, u"");
}
