/*
 * Runs one job, picked by its numeric code, on a worker thread and keeps the status that can be
 * read meanwhile. The code and its parameters are set first; ProcessWaittingModeJob then calls
 * RunJob, which hands the work to host_ or to a page loop and turns results into status text,
 * problem lines or resultCode. textLock_ guards the progress text, the problems and the failed and
 * exit flags. Cancelling is a flag that the page loop checks between pages.
 */
#include "jobs/WaittingCore.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "jobs/JobHost.h"
#include "win/strings.h"

namespace {

std::u16string Ascii(const char* s) { return win::Utf8ToUtf16(s); }

// Texts shown when the language file leaves a status text empty.
std::u16string Fallback(UiTextId id) {
  switch (id) {
    case UiTextId::WaittingDlg_Waitting: return u"Waitting...";
    case UiTextId::WaittingDlg_Success: return u"Success";
    case UiTextId::WaittingDlg_Fail: return u"Fail";
    case UiTextId::WaittingDlg_Cancel: return u"Cancel";
    case UiTextId::WaittingDlg_Exit: return u"Exit";
    default: return {};
  }
}

}  // namespace

WaittingCore::WaittingCore() = default;
WaittingCore::~WaittingCore() = default;

// What the five bytes mean depends on the job code. Other inputs, such as colorMode, filterIndex
// and the crop values, are not touched here and must be set separately, as must the results of an
// earlier run.
void WaittingCore::SetJob(int job, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  jobCode = job;
  p1 = a;
  p2 = b;
  p3 = c;
  p4 = d;
  p5 = e;
}

void WaittingCore::SetJobWithTexts(int job, const std::u16string& t1, const std::u16string& t2,
                                   const std::u16string& t3, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  SetJob(job, a, b, c, d, e);
  text1 = t1;
  text2 = t2;
  text3 = t3;
}

void WaittingCore::ShowProgress(int percent) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%%", percent);
  SetProgressText(Ascii(buf));
}

void WaittingCore::SetProgressText(std::u16string text) {
  std::lock_guard<std::mutex> lock(textLock_);
  // Once the close button said "Exit", a page loop finishing its current
  // page does not write over it; only a failure does.
  if (!exitShown_) progressText_ = std::move(text);
}

// Returns a copy made under the lock, so the reader never sees a string the worker is replacing.
std::u16string WaittingCore::ProgressText() const {
  std::lock_guard<std::mutex> lock(textLock_);
  return progressText_;
}

std::vector<std::u16string> WaittingCore::Problems() const {
  std::lock_guard<std::mutex> lock(textLock_);
  return problems_;
}

bool WaittingCore::HasProblems() const {
  std::lock_guard<std::mutex> lock(textLock_);
  return !problems_.empty();
}

bool WaittingCore::ShouldStayOpen() const {
  std::lock_guard<std::mutex> lock(textLock_);
  // Both are needed: Fail({}) sets the flag without adding a line, and AddProblem adds a line
  // without setting the flag.
  return failed_ || !problems_.empty();
}

void WaittingCore::AddProblem(std::u16string line) {
  // Logged before the lock is taken, so the host is never called with textLock_ held, and before
  // the line is moved away.
  if (host_) host_->Log(line);
  std::lock_guard<std::mutex> lock(textLock_);
  problems_.push_back(std::move(line));
}

void WaittingCore::Fail(std::u16string line) {
  // AddProblem takes textLock_ itself. The mutex is not recursive, so this call must stay ahead of
  // the lock below.
  if (!line.empty()) AddProblem(std::move(line));
  const std::u16string text = Text(UiTextId::WaittingDlg_Fail);
  std::lock_guard<std::mutex> lock(textLock_);
  failed_ = true;
  progressText_ = text;
}

void WaittingCore::RequestCancel() {
  // The flag goes first, so the loop can stop even before the text changes.
  cancelRequested.store(true);
  const std::u16string text = Text(UiTextId::WaittingDlg_Exit);
  std::lock_guard<std::mutex> lock(textLock_);
  // Text and flag change under one lock; otherwise a page count could overwrite "Exit" between the
  // two.
  progressText_ = text;
  exitShown_ = true;
}

std::u16string WaittingCore::Text(UiTextId id) const {
  std::u16string text = host_ ? host_->UiTexts().Get(id) : std::u16string();
  return text.empty() ? Fallback(id) : text;
}

bool WaittingCore::Ask(UiTextId title, const std::u16string& text) {
  return host_->MessageBox(Text(title), text, true) == IDOK;
}

std::u16string WaittingCore::Count(int done, int total) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d", done, total);
  return Ascii(buf);
}

std::u16string WaittingCore::ExportStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // Fills a local struct rather than the buffer localtime shares between threads. Years count from
  // 1900 and months from 0, so 100 and 0 print as 2000 and 01.
  localtime_r(&now, &t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "[%04d-%02d-%02d %02d-%02d-%02d]", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return Ascii(buf);
}

// Returns null silently when the selection is not a book or lacks required pages. MayWrite comes
// last because it reports a failure, which should concern only a book the job would really use.
BookNode* WaittingCore::SelectedBook(bool needPages) {
  BookNode* node = host_->SelectedNode();
  if (!node || node->type != kBookNodeBook) return nullptr;
  if (needPages && node->pages.IsEmpty()) return nullptr;
  return MayWrite(node) ? node : nullptr;
}

bool WaittingCore::MayWrite(const BookNode* book) {
  StoreBooks& data = host_->Store();
  // An empty folder name means the book cannot be written. The store's notices then become the
  // problem lines, and Fail({}) adds just the failed status.
  if (!data.WritableNodeFolder(book).empty()) return true;
  for (std::u16string& notice : data.TakeNotices()) AddProblem(std::move(notice));
  Fail({});
  return false;
}

void WaittingCore::RunOcrJob(int job) {
  (void)job;
  Fail(u"Recognition runs only in the busy dialog.");
}

void WaittingCore::RunOcrExport(const OcrExportRequest& request) {
  (void)request;
  Fail(u"Recognition runs only in the busy dialog.");
}

void WaittingCore::ProcessWaittingModeJob() {
  // Without a job or a host nothing happens, and nothing is logged.
  if (jobCode == -1 || !host_) return;
  host_->Log(u"ProcessWaittingModeJob() begin");
  // The job runs on the worker thread: nothing it throws may leave that
  // thread (the program would end). The job fails and says what stopped it.
  try {
    RunJob();
  } catch (const std::exception& e) {
    Fail(u"The job stopped: " + win::Utf8ToUtf16(e.what()));
  } catch (...) {
    Fail(u"The job stopped on an unexpected error.");
  }
  host_->Log(u"ProcessWaittingModeJob() End");
}

void WaittingCore::RunJob() {
  int r = 0;
  switch (jobCode) {
    case 0:
      resultCode = 0;
      // p2 goes before p1. Only -1 and -2 reach resultCode; any other return leaves it at 0.
      r = host_->AutoFlatCurrentPage(p2, p1, p3, p4, p5);
      if (r == -1 || r == -2) resultCode = r;
      break;
    case 2: ImportFiles(); break;
    case 3: ImportFolder(); break;
    case 4: FlattenCheckedPages(); break;
    case 12: ReprocessUnfinishedPages(); break;
    case 5: SetProgressText(Text(UiTextId::WaittingDlg_Success)); break;
    case 6: ExportPagesOfSelectedBook(false); break;
    case 7:
      if (host_->AutoCurveDots(p1) == 0) SetProgressText(Text(UiTextId::WaittingDlg_Success));
      else Fail({});
      break;
    case 8: ExportChosenBooks(); break;
    case 9:
      if (host_->RunExportPart() == IDCANCEL) SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
      else ExportPagesOfSelectedBook(false);
      break;
    case 10: ExportPagesOfSelectedBook(true); break;
    case 11:
      // Only -1 is a failure here and in job 15, whereas job 7 takes any nonzero value as one.
      if (host_->ReflattenCurrentPage(p2, p1, 1) == -1) Fail({});
      else SetProgressText(Text(UiTextId::WaittingDlg_Success));
      break;
    case 14: RefocusCamera(); break;
    case 15:
      if (host_->FlattenPreviewFiles(text1, text2, text3, p2, 2, p3, p1, p4, p5) == -1) Fail({});
      else SetProgressText(Text(UiTextId::WaittingDlg_Success));
      break;
    case 16: SetCheckedPagesPaperType(); break;
    case 17:
      SetProgressText(Text(UiTextId::WaittingDlg_Waitting));
      resultCode = host_->ChangeCurrentPageColorMode(colorMode) == 0 ? 0 : -1;
      if (resultCode == 0) SetProgressText(Text(UiTextId::WaittingDlg_Success));
      else Fail({});
      break;
    case 18: {
      // Records whether a page was visited, so that an empty selection does not save the store.
      // Saving follows the loop even after a cancel or a failed page, which keeps the pages
      // already changed.
      bool any = false;
      ForEachCheckedPage([&](PageRecord* page) {
        any = true;
        if (host_->ChangePageColorMode(page, colorMode) != 0)
          AddProblem(page->baseName + u": the colour mode could not be applied.");
      });
      // The records' modes must match the files even after a crash.
      if (any && !host_->SaveAll()) Fail(u"Config.xml could not be saved.");
      break;
    }
    case 19: ForEachCheckedPage([&](PageRecord* page) { host_->ApplyFilterToPage(page, filterIndex); }); break;
    case 20:
      // The fields are not in parameter order: crop5 is the kind, and crop1 to crop4 are left,
      // top, right and bottom.
      ForEachCheckedPage([&](PageRecord* page) { host_->CropPageMargins(page, crop5, crop1, crop3, crop2, crop4); });
      break;
    case 21:
      ForEachCheckedPage([&](PageRecord* page) {
        host_->ApplySaturationContrastSharpenToPage(page, adjust1, adjust2, adjust3);
      });
      break;
    case 22: ForEachCheckedPage([&](PageRecord* page) { host_->PreparePageSplitPaths(page); }); break;
    case 13:
    case 23: case 24: case 25: case 26: case 27: case 28: case 29:
      RunOcrJob(jobCode);
      break;
    default: break;  // 1, 12 and codes without a row
  }
}

void WaittingCore::ForEachCheckedPage(const std::function<void(PageRecord*)>& op) {
  BookNode* book = SelectedBook(false);
  if (!book) return;
  int total = 0;
  // A first pass counts the checked pages so that progress can show a total. A cancel during it
  // also stops the second loop before any work.
  for (PageRecord* page : book->pages) {
    if (IsCancelRequested()) break;
    if (page->isChecked) ++total;
  }
  int done = 0;
  for (PageRecord* page : book->pages) {
    if (IsCancelRequested()) break;
    if (!page->isChecked) continue;
    // A page that has started is finished; cancelling takes effect before the next one.
    op(page);
    // Counted after the work, so with three checked pages "1/3" means that one is done.
    SetProgressText(Count(++done, total));
  }
}
