// The busy dialog's job runner without its window: the job parameters, the
// shared status text and flags, the job table, and the page and export jobs.
// CDlg_Waitting puts a window round it; tests run it on a fake host.
//
// The status text, the cancel and done flags are shared between the job's
// worker thread, the GUI thread and the OCR worker: the text is guarded by a
// lock, the flags are atomics. A job that fails or skips anything says so in
// Problems(); the dialog then stays open until the operator closes it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "config/UiTextKeys.h"
#include "ocr/OcrJobs.h"
#include "win/types.h"

class BookNode;
class JobHost;
struct PDFlib_api;
struct PDF_s;
struct PageRecord;
class StoreBooks;

class WaittingCore {
 public:
  WaittingCore();
  virtual ~WaittingCore();
  WaittingCore(const WaittingCore&) = delete;
  WaittingCore& operator=(const WaittingCore&) = delete;

  void SetJob(int job, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5);
  void SetJobWithTexts(int job, const std::u16string& text1, const std::u16string& text2,
                       const std::u16string& text3, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5);
  // The host the jobs use; not owned.
  void SetHost(JobHost* host) { host_ = host; }

  // Runs the job of `jobCode` on the calling thread (the worker thread).
  void ProcessWaittingModeJob();

  void ShowProgress(int percent);
  void SetProgressText(std::u16string text);
  std::u16string ProgressText() const;
  // What went wrong or was skipped, one line each.
  std::vector<std::u16string> Problems() const;
  bool HasProblems() const;
  // The job ended in a state the operator must read (failure or skips).
  bool ShouldStayOpen() const;

  // The close button: the job's page loops stop before their next item, and
  // the text becomes WaittingDlg/Exit.
  void RequestCancel();
  bool IsCancelRequested() const { return cancelRequested.load() != 0; }
  bool IsJobDone() const { return jobDone.load(); }

  // --- Job parameters ------------------------------------------------------------
  BYTE p1 = 1, p2 = 1, p3 = 1, p4 = 0, p5 = 0;
  std::u16string text1, text2, text3;
  int jobCode = -1;
  int ocrJobCount = 0;
  std::u16string ocrLanguageText;
  // The parameter block, in its declared order.
  int colorMode = 0;
  int pageAttrValue = -1;
  int resultCode = 0;
  int filterIndex = 0;
  int crop1 = 0, crop2 = 0, crop3 = 0, crop4 = 0, crop5 = 0;
  int adjust1 = 0, adjust2 = 0, adjust3 = 0;

  // --- Page jobs -------------------------------------------------------------------
  void ImportFiles();
  void ImportFolder();
  void FlattenCheckedPages();
  // Job 12, at start: in every book that may be written, the pages whose
  // processing a kill cut short (the processing picture still in place, or
  // halves missing while automatic flattening is on) are processed again
  // from their Source image.
  void ReprocessUnfinishedPages();
  // Those pages of one book, and whether any book has one (the books
  // folder as the store has it).
  static std::vector<PageRecord*> UnfinishedPages(const StoreBooks& store, const std::u16string& booksFolder,
                                                  const BookNode* book);
  static bool HasUnfinishedPages(const StoreBooks& store, const std::u16string& booksFolder);
  // One page from its Source: flatten (or, kept whole, a copy), the Source
  // halves, the colour mode and the thumbnails. A failed flatten leaves the
  // page unchanged (a problem, false), or with asCaptured ends it as a
  // capture's failed flatten does: the Source and the failure picture.
  bool ProcessPageFromSource(BookNode* book, PageRecord* page, const std::u16string& folder,
                             bool removeFinger, bool asCaptured);
  // After page processing: the result text, the preview, Config.xml, the list.
  void FinishPageProcessing(BookNode* book);
  void RefocusCamera();
  void SetCheckedPagesPaperType();
  // Jobs 18 to 22: the operation on every checked page of the selected book.
  void ForEachCheckedPage(const std::function<void(PageRecord*)>& op);

  // --- Export jobs -----------------------------------------------------------------
  struct ExportFolders {
    std::u16string base, source, processed;
    bool ok = true;  // every folder that is set exists
  };
  struct PdfPageOptions {
    double width = 0, height = 0, x = 0, y = 0;
    std::u16string fit = u"adjustpage";
  };
  void ExportPagesOfSelectedBook(bool allPages);
  void ExportChosenBooks();
  ExportFolders PrepareExportFolders(bool askForChildFolder);
  static bool GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat);
  static std::u16string BookSubfolder(const BookNode* book, const std::vector<BookNode*>& flagged);
  void CountBookPages(const std::vector<BookNode*>& books, int* sourceCount, int* halvesCount);
  void ExportPagesAsImages(BookNode* book, int total, bool allPages);
  void ExportBooksAsImages(const std::vector<BookNode*>& books, const std::vector<BookNode*>& flagged);
  void ExportBooksSourceImages(const std::vector<BookNode*>& books, const std::vector<BookNode*>& flagged,
                               const std::u16string& base, const std::u16string& ext,
                               const std::string& format, int total);
  void ExportBooksSplitImages(const std::vector<BookNode*>& books, const std::vector<BookNode*>& flagged,
                              const std::u16string& base, const std::u16string& ext,
                              const std::string& format, int total);
  void ExportPagesAsPdf(BookNode* book, int total, bool allPages);
  void ExportBooksAsPdf(const std::vector<BookNode*>& books);
  PdfPageOptions ChoosePdfPageOptions() const;
  std::u16string WriteSourcePdf(BookNode* book, int total, bool allPages, const PdfPageOptions& o);
  std::u16string WriteSplitPdf(BookNode* book, bool allPages, const PdfPageOptions& o);
  std::u16string WriteBooksSourcePdf(const std::vector<BookNode*>& books, int total, const PdfPageOptions& o);
  std::u16string WriteBooksSplitPdf(const std::vector<BookNode*>& books, int total, const PdfPageOptions& o);
  // One page of the image at `targetWidth` pixels wide; false (no page) when
  // the file is missing or cannot be read.
  static bool AddImagePage(const PDFlib_api* api, PDF_s* pdf, const std::u16string& imagePath,
                           const PdfPageOptions& o, int targetWidth);

  // Paths of a page in its book (the page list's rule).
  std::u16string PagePath(const BookNode* book, const PageRecord* page, bool source, bool left) const;
  // The local-time stamp of export file names.
  static std::u16string ExportStamp();
  // "%d/%d".
  static std::u16string Count(int done, int total);

 protected:
  // Job 13 and the online jobs 23 to 29, which the busy dialog runs; without
  // one they fail.
  virtual void RunOcrJob(int job);
  // The OCR branch of the export jobs on the pages the job chose; without
  // the busy dialog it fails.
  virtual void RunOcrExport(const OcrExportRequest& request);
  // A page of `book` for the OCR branch: its flags and processed halves.
  OcrExportPage OcrPage(const BookNode* book, const PageRecord* page) const;
  std::u16string Text(UiTextId id) const;
  void AddProblem(std::u16string line);
  void Fail(std::u16string line);
  bool Ask(UiTextId title, const std::u16string& text);
  void FinalOpenPrompt(UiTextId message, const std::vector<std::u16string>& paths);
  // The selected node when it is a book (with pages, when asked) that may
  // be written, else null.
  BookNode* SelectedBook(bool needPages);
  // The book's folders may be written (and its name used for export
  // folders); otherwise the job fails with the store's notice naming it.
  bool MayWrite(const BookNode* book);

  JobHost* host_ = nullptr;
  // An int, so that the online client's transfers can watch it too.
  std::atomic<int> cancelRequested{0};
  std::atomic<bool> jobDone{false};

 private:
  // The job of `jobCode` itself.
  void RunJob();
  std::u16string WritePdf(const std::u16string& prefix, const std::vector<std::u16string>& images,
                          bool halvesProgress, int pageTotal, const PdfPageOptions& o);
  int Setting(const std::u16string& value) const;
  // The export folder, else the books folder; empty when neither is an
  // absolute folder.
  std::u16string ExportBase() const;
  // Makes an export folder with its parents; one that cannot be made (or no
  // folder set) is a problem naming the folder and the reason.
  bool MakeExportFolder(const std::u16string& folder);
  // One book's pages (all or the checked ones), or the books of job 8.
  void ExportOcr(BookNode* book, bool allPages, const std::vector<BookNode*>* books);
  void SetJobDone() { jobDone.store(true); }
  friend class CDlg_Waitting;

  mutable std::mutex textLock_;
  std::u16string progressText_ = u"Processing...";
  std::vector<std::u16string> problems_;
  bool failed_ = false;
  bool exitShown_ = false;
};

