// The export jobs: pages of the selected book or of the books chosen in the
// export-node dialog, as image files, one multi-page TIFF or PDFs.
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "config/AppSettings.h"
#include "config/BookModel.h"
#include "config/CAppData.h"
#include "jobs/ExportFiles.h"
#include "jobs/JobHost.h"
#include "jobs/WaittingCore.h"
#include "pdflib/pdflib.h"
#include "win/folders.h"
#include "win/paths.h"
#include "win/strings.h"

namespace fs = std::filesystem;

namespace {

using win::Trim;
using win::WithSlash;
using win::Exists;

// Pads to four digits so that names sort in page order: 7 gives "0007", while 12345 keeps its five
// digits. Callers pass the position in the whole book, so exporting pages 2 and 5 alone gives 0002
// and 0005.
std::u16string Number(int position) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", position);
  return win::Utf8ToUtf16(buf);
}

// Extension and writer format of the image files by `Image`.
void ImageKind(int image, bool books, std::u16string* ext, std::string* format) {
  switch (image) {
    case 1: *ext = u"png"; break;
    case 2: *ext = u"bmp"; break;
    case 3: *ext = u"tif"; break;
    // Kind 4 is the multi-page TIFF of a single book. The export of several books writes separate
    // images, so there it falls back to jpg.
    case 4: *ext = books ? u"jpg" : u"TIFF"; break;
    default: *ext = u"jpg"; break;
  }
  if (*ext == u"tif" || *ext == u"TIFF") *format = "tiff";  // written through libtiff
  else if (!WaittingCore::GetEncoderClsid(*ext, format)) *format = "jpeg";
}

// Asks the reader for the size instead of loading the whole image. The result 0 means unreadable,
// and both callers treat it so before they divide by a width.
int ImageWidth(const std::u16string& path) {
  QImageReader reader(QString::fromStdU16String(path));
  const QSize size = reader.size();
  return size.isValid() ? size.width() : 0;
}

}  // namespace

int WaittingCore::Setting(const std::u16string& value) const { return win::ParseInt(Trim(value)); }

namespace {

// Looks at the first character alone: "/srv/out" passes, "out/pages" and the empty string do not.
bool IsAbsoluteFolder(const std::u16string& folder) {
  return !folder.empty() && (folder.front() == u'/' || folder.front() == u'\\');
}

}  // namespace

// The first absolute folder wins, the export folder before the books folder: with "out" and
// "/books" the files go to "/books/". The result is empty when neither is absolute; callers need
// no check of their own, because MakeExportFolder turns the empty folder down and reports it.
std::u16string WaittingCore::ExportBase() const {
  const AppSettings& s = host_->Settings();
  // Nothing is exported into the current folder: a relative folder is no
  // folder, and without an export folder the books folder takes the files.
  for (const std::u16string* folder : {&s.ExportDirectory, &s.OutputDir})
    if (const std::u16string f = Trim(*folder); IsAbsoluteFolder(f)) return WithSlash(f);
  return {};
}

// False means that the problem is already recorded, so callers just stop. The folder is tested
// before anything is created, which keeps an empty or relative path from making folders under the
// current one.
bool WaittingCore::MakeExportFolder(const std::u16string& folder) {
  std::string reason;
  if (!IsAbsoluteFolder(folder))
    reason = "no export folder is set";
  else if (win::MakeDirectories(win::Utf16ToUtf8(folder), reason))
    return true;
  AddProblem(folder + u": the folder could not be created (" + win::Utf8ToUtf16(reason) + u").");
  return false;
}

bool WaittingCore::GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat) {
  return CAppData::GetEncoderClsid(formatName, writerFormat);
}

// Books in flagged get a folder of their own; for others the empty result puts their pages
// straight into the shared folder. The trailing slash lets callers append file names.
std::u16string WaittingCore::BookSubfolder(const BookNode* book, const std::vector<BookNode*>& flagged) {
  if (!book || std::find(flagged.begin(), flagged.end(), book) == flagged.end()) return {};
  return book->name + u"/";
}

// A folder stays empty when its setting is off, and callers use that to tell which outputs are
// wanted. With base "/x/" and both settings on, the result is "/x/Source/" and, after a yes,
// "/x/ProcessedSplit/". The first folder that cannot be made clears ok.
WaittingCore::ExportFolders WaittingCore::PrepareExportFolders(bool askForChildFolder) {
  const AppSettings& s = host_->Settings();
  ExportFolders f;
  f.base = ExportBase();
  if (Setting(s.ImageType_SourceCheck) != 0) f.source = f.base + u"Source/";
  if (Setting(s.SplitCheck) != 0) {
    // The question is skipped when askForChildFolder is false. Declining it does not stop the
    // export; processed then becomes the base folder itself.
    const bool child = !askForChildFolder ||
                       host_->MessageBox(Text(UiTextId::MessageBox_Tooltip),
                                         Text(UiTextId::MessageBox_SplitChildFiles), true) == IDOK;
    f.processed = child ? f.base + u"ProcessedSplit/" : f.base;
  }
  for (const std::u16string* folder : {&f.base, &f.source, &f.processed}) {
    // An empty base must not be skipped like the other two: MakeExportFolder has to see it, report
    // the missing export folder and end the loop before "Source/" alone is tried as a relative
    // path.
    if (folder != &f.base && folder->empty()) continue;
    if (!MakeExportFolder(*folder)) {
      f.ok = false;
      break;
    }
  }
  return f;
}

// Empty paths stand for outputs that were switched off or not written, so callers can pass their
// results unfiltered.
void WaittingCore::FinalOpenPrompt(UiTextId message, const std::vector<std::u16string>& paths) {
  if (host_->MessageBox(Text(UiTextId::MessageBox_Tooltip), Text(message), true) != IDOK) return;
  for (const std::u16string& path : paths)
    if (!path.empty()) host_->OpenWithShell(path);
}

// The values fill the struct by position, the left half's path before the right one's; a change in
// the order of its fields would swap them silently.
OcrExportPage WaittingCore::OcrPage(const BookNode* book, const PageRecord* page) const {
  return {page->isChecked, page->ItemType, PagePath(book, page, false, true), PagePath(book, page, false, false)};
}

// Takes either one book, with books null, or a list, with book null. The pages go into the request
// whether checked or not; the choice among them travels along as allPages and each page's checked
// flag. Filtering by item type is on for a single book.
void WaittingCore::ExportOcr(BookNode* book, bool allPages, const std::vector<BookNode*>* books) {
  const AppSettings& s = host_->Settings();
  OcrExportRequest r;
  r.tqocrOptions = Setting(s.TQOCROptions);
  r.ocrSaveType = Setting(s.OcrSaveType);
  r.exporOcrLanguage = s.ExporOcrLanguage;
  r.exportDirectory = ExportBase();
  if (!MakeExportFolder(r.exportDirectory)) return;
  r.allPages = allPages;
  r.filterByItemType = books == nullptr;
  if (book) {
    for (const PageRecord* page : book->pages) r.pages.push_back(OcrPage(book, page));
  } else if (books) {
    for (const BookNode* b : *books)
      for (const PageRecord* page : b->pages) r.pages.push_back(OcrPage(b, page));
  }
  RunOcrExport(r);
}

// Runs the export of one book: count the pages, ask for the folder, store it, then branch by
// export type. total is the end value of the progress text, so it counts the checked pages unless
// allPages is set.
void WaittingCore::ExportPagesOfSelectedBook(bool allPages) {
  BookNode* book = SelectedBook(true);
  if (!book) return;
  int total = book->pages.GetSize();
  if (!allPages) {
    total = 0;
    for (PageRecord* page : book->pages) total += page->isChecked ? 1 : 0;
    // With no page checked there is nothing to write, so the job ends as a success before any
    // dialog opens.
    if (total == 0) {
      SetProgressText(Text(UiTextId::WaittingDlg_Success));
      return;
    }
  }
  const std::optional<std::u16string> folder = host_->ChooseFolder(Text(UiTextId::Tooltip_ChooseDstDir));
  if (!folder) return;
  // Has to be stored before the export starts, because ExportBase reads the folder from the
  // settings. Cancelling the dialog above leaves the old value.
  host_->Settings().ExportDirectory = Trim(*folder);
  switch (Setting(host_->Settings().ExportType)) {
    case 0: ExportPagesAsImages(book, total, allPages); break;
    case 1: ExportPagesAsPdf(book, total, allPages); break;
    // Returns at once, so the success text below does not replace what the OCR export has shown.
    case 2: ExportOcr(book, allPages, nullptr); return;
    default: break;
  }
  // A cancelled export keeps the close button's text.
  if (!IsCancelRequested() && !ShouldStayOpen()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
}

void WaittingCore::ExportPagesAsImages(BookNode* book, int total, bool allPages) {
  const AppSettings& s = host_->Settings();
  const ExportFolders f = PrepareExportFolders(true);
  if (!f.ok) return;
  const int image = Setting(s.Image);
  std::u16string ext;
  std::string format;
  ImageKind(image, false, &ext, &format);
  const std::u16string prefix = s.ImageNamePrefix;
  const bool sources = Setting(s.ImageType_SourceCheck) != 0;
  const bool halves = Setting(s.SplitCheck) != 0;
  std::u16string error;
  int done = 0;
  if (image == 4) {
    // Without the processed folder the TIFF goes to the export folder.
    const std::u16string folder = f.processed.empty() ? f.base : f.processed;
    // This branch collects the processed halves whatever the source and split settings say. The
    // writer opens no file until a frame arrives.
    exportfiles::MultiTiffWriter tiff(folder + u"ExportMultiTiff-" + ExportStamp() + u".tiff");
    for (int i = 0; i < book->pages.GetSize(); ++i) {
      PageRecord* page = book->pages[i];
      // Cancelling leaves the loop but not the function: the frames added so far are still closed
      // into a TIFF below. A cancel after 3 of 10 pages gives a file with those 3.
      if (IsCancelRequested()) break;
      if (!allPages && !page->isChecked) continue;
      // Left comes before right so that the frames follow the reading order. A missing half is
      // passed over in silence, and one that cannot be added is reported without ending the
      // export.
      for (bool left : {true, false}) {
        const std::u16string half = PagePath(book, page, false, left);
        if (Exists(half) && !tiff.AddFrame(half, &error)) AddProblem(error);
      }
      SetProgressText(Count(++done, total));
    }
    // Close also returns false for an empty file, so it is called only when there are frames; an
    // export that found no halves is not reported as a failed write.
    if (tiff.Frames() > 0 && !tiff.Close(&error)) Fail(error);
  } else {
    for (int i = 0; i < book->pages.GetSize(); ++i) {
      PageRecord* page = book->pages[i];
      if (IsCancelRequested()) break;
      if (!allPages && !page->isChecked) continue;
      // Uses the index in the book, not done, so skipped pages leave gaps in the numbers.
      const std::u16string name = prefix + Number(i + 1);
      if (sources) {
        const std::u16string from = PagePath(book, page, true, false);
        if (!exportfiles::ExportImage(from, f.source + name + u"." + ext, format, &error)) AddProblem(error);
      }
      if (halves) {
        const std::u16string left = PagePath(book, page, false, true);
        // The left half decides whether the page counts as processed; without it the right one is
        // not looked for.
        if (!Exists(left)) {
          AddProblem(page->baseName + u": the page has no processed halves.");
        } else {
          for (bool isLeft : {true, false}) {
            const std::u16string from = isLeft ? left : PagePath(book, page, false, false);
            if (!isLeft && !Exists(from)) continue;  // a single-page scan has no right half
            // With prefix "scan" and ext "jpg", the third page gives "scan0003_left.jpg" and
            // "scan0003_right.jpg".
            const std::u16string to = f.processed + name + (isLeft ? u"_left." : u"_right.") + ext;
            if (!exportfiles::ExportImage(from, to, format, &error)) AddProblem(error);
          }
        }
      }
      SetProgressText(Count(++done, total));
    }
  }
  FinalOpenPrompt(UiTextId::MessageBox_OKOpenDirElseCancel,
                  {sources ? f.source : std::u16string(), halves ? f.processed : std::u16string()});
}

WaittingCore::PdfPageOptions WaittingCore::ChoosePdfPageOptions() const { return PdfPageOptions{}; }

// Either output may come back as an empty path, when it is switched off or nothing was written;
// the prompt then opens the other one alone.
void WaittingCore::ExportPagesAsPdf(BookNode* book, int total, bool allPages) {
  const AppSettings& s = host_->Settings();
  const PdfPageOptions o = ChoosePdfPageOptions();
  std::u16string source, split;
  if (Setting(s.ImageType_SourceCheck) != 0) source = WriteSourcePdf(book, total, allPages, o);
  if (Setting(s.SplitCheck) != 0) split = WriteSplitPdf(book, allPages, o);
  FinalOpenPrompt(UiTextId::MessageBox_OKOpenFileElseCancel, {source, split});
}

std::u16string WaittingCore::WriteSourcePdf(BookNode* book, int total, bool allPages, const PdfPageOptions& o) {
  std::vector<std::u16string> images;
  // Source paths are listed without looking for the files; WritePdf names the missing ones as
  // problems.
  for (PageRecord* page : book->pages)
    if (allPages || page->isChecked) images.push_back(PagePath(book, page, true, false));
  return WritePdf(u"Source_", images, false, total, o);
}

std::u16string WaittingCore::WriteSplitPdf(BookNode* book, bool allPages, const PdfPageOptions& o) {
  std::vector<std::u16string> images;
  for (PageRecord* page : book->pages) {
    if (!allPages && !page->isChecked) continue;
    for (bool left : {true, false}) {
      const std::u16string half = PagePath(book, page, false, left);
      // Missing halves are dropped here, since a page without a right half is normal; had they
      // been listed, WritePdf would report each as a problem.
      if (Exists(half)) images.push_back(half);
    }
  }
  return WritePdf(u"Processed_", images, true, static_cast<int>(images.size()), o);
}

// Pages of the books go into one PDF, book after book. Here the checked flag always decides, as
// there is no choice of all pages.
std::u16string WaittingCore::WriteBooksSourcePdf(const std::vector<BookNode*>& books, int total,
                                                 const PdfPageOptions& o) {
  std::vector<std::u16string> images;
  for (BookNode* book : books)
    for (PageRecord* page : book->pages)
      if (page->isChecked) images.push_back(PagePath(book, page, true, false));
  return WritePdf(u"Source_", images, false, total, o);
}

std::u16string WaittingCore::WriteBooksSplitPdf(const std::vector<BookNode*>& books, int total,
                                                const PdfPageOptions& o) {
  std::vector<std::u16string> images;
  for (BookNode* book : books)
    for (PageRecord* page : book->pages) {
      if (!page->isChecked) continue;
      for (bool left : {true, false}) {
        const std::u16string half = PagePath(book, page, false, left);
        if (Exists(half)) images.push_back(half);
      }
    }
  return WritePdf(u"Processed_", images, true, total, o);
}

// The tests and the loading come before the page is begun, so a false result leaves no blank page
// in the document. The caller must have set the return error policy, since a failed load is
// recognised by -1.
bool WaittingCore::AddImagePage(const PDFlib_api* api, PDF_s* pdf, const std::u16string& imagePath,
                                const PdfPageOptions& o, int targetWidth) {
  if (!Exists(imagePath)) return false;
  const int width = ImageWidth(imagePath);
  if (width <= 0 || targetWidth <= 0) return false;
  const int image = api->PDF_load_image(pdf, u"auto", imagePath.c_str(), u"");
  if (image == -1) return false;
  char scale[48];
  // Brings images of different sizes towards one width: with a target of 2000, an image 1600 wide
  // gets scale=1.25. The leading space separates the option from those already in o.fit.
  std::snprintf(scale, sizeof scale, " scale=%.9g", static_cast<double>(targetWidth) / width);
  const std::u16string fit = o.fit + win::Utf8ToUtf16(scale);
  api->PDF_begin_page_ext(pdf, o.width, o.height, u"");
  api->PDF_fit_image(pdf, image, o.x, o.y, fit.c_str());
  api->PDF_close_image(pdf, image);
  api->PDF_end_page_ext(pdf, u"");
  return true;
}

// Works in two passes: the first measures the images for their average width, the second places
// the readable ones. Returns the path of the finished PDF, or an empty string when none was
// written. With halvesProgress the progress counts added images against readable ones, and
// pageTotal is not used.
std::u16string WaittingCore::WritePdf(const std::u16string& prefix, const std::vector<std::u16string>& images,
                                      bool halvesProgress, int pageTotal, const PdfPageOptions& o) {
  // Measure first: unreadable files are named and left out of the average.
  long long sum = 0;
  int readable = 0;
  std::vector<bool> usable(images.size(), false);
  for (size_t i = 0; i < images.size(); ++i) {
    if (IsCancelRequested()) break;
    const int width = Exists(images[i]) ? ImageWidth(images[i]) : 0;
    if (width <= 0) {
      AddProblem(images[i] + u": cannot be read; not in the PDF.");
      continue;
    }
    usable[i] = true;
    sum += width;
    ++readable;
  }
  // Guards the division below, and no PDF is started when no image can be used.
  if (readable == 0) return {};
  // Whole-number average of the readable widths: 1000 and 1601 give 1300.
  const int targetWidth = static_cast<int>(sum / readable);

  const PDFlib_api* api = PDF_get_api();
  PDF_s* pdf = api->PDF_new();
  if (!pdf) return {};
  // Makes failing calls return an error value, which the tests for -1 and 1 in this code depend
  // on.
  api->PDF_set_parameter(pdf, u"errorpolicy", u"return");
  api->PDF_set_info(pdf, u"Creator", u"Tomeport");
  api->PDF_set_info(pdf, u"Author", u"Tomeport");
  if (!MakeExportFolder(ExportBase())) return {};
  const std::u16string path = ExportBase() + prefix + ExportStamp() + u".pdf";
  if (api->PDF_begin_document(pdf, path.c_str(), u"") != 1) {
    api->PDF_delete(pdf);
    AddProblem(path + u": could not be written.");
    return {};
  }
  api->PDF_set_value(pdf, u"compress", Setting(host_->Settings().PDFQuality));
  int added = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    // A cancel here keeps the pages already placed: with at least one, the document is still ended
    // below and its path returned.
    if (IsCancelRequested()) break;
    if (!usable[i]) continue;
    if (AddImagePage(api, pdf, images[i], o, targetWidth)) ++added;
    else AddProblem(images[i] + u": cannot be read; not in the PDF.");
    SetProgressText(halvesProgress ? Count(added, readable) : Count(static_cast<int>(i) + 1, pageTotal));
  }
  std::u16string result;
  if (added > 0) {
    // The path is handed back only once the document has ended well, so the final prompt cannot
    // offer an unfinished PDF.
    if (api->PDF_end_document(pdf, u"") == 1) result = path;
    else Fail(path + u": could not be written.");
  }
  api->PDF_delete(pdf);  // without an end the temporary file goes
  return result;
}

void WaittingCore::ExportChosenBooks() {
  std::vector<BookNode*> chosen, flagged;
  if (host_->RunExportNode(&chosen, &flagged) == IDCANCEL) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  // Books that MayWrite turns down are dropped before the exports, so they are neither counted nor
  // read. They may remain in flagged, which is merely searched for books still in the list.
  std::erase_if(chosen, [this](const BookNode* book) { return !MayWrite(book); });
  switch (Setting(host_->Settings().ExportType)) {
    case 0: ExportBooksAsImages(chosen, flagged); break;
    case 1: ExportBooksAsPdf(chosen); break;
    case 2: ExportOcr(nullptr, false, &chosen); return;
    default: break;
  }
  flagged.clear();
  if (!IsCancelRequested() && !ShouldStayOpen()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
}

// Gives the end values for the progress texts. Each checked page counts as one source, even if its
// file is missing, while halves count when they exist: three checked pages, one of them with a
// left half alone, give 3 and 5.
void WaittingCore::CountBookPages(const std::vector<BookNode*>& books, int* sourceCount, int* halvesCount) {
  *sourceCount = 0;
  *halvesCount = 0;
  for (BookNode* book : books)
    for (PageRecord* page : book->pages) {
      if (!page->isChecked) continue;
      ++*sourceCount;
      for (bool left : {true, false}) *halvesCount += Exists(PagePath(book, page, false, left)) ? 1 : 0;
    }
}

void WaittingCore::ExportBooksAsImages(const std::vector<BookNode*>& books, const std::vector<BookNode*>& flagged) {
  if (books.empty()) return;
  int sourceCount = 0, halvesCount = 0;
  CountBookPages(books, &sourceCount, &halvesCount);
  const AppSettings& s = host_->Settings();
  const ExportFolders f = PrepareExportFolders(true);
  if (!f.ok) return;
  std::u16string ext;
  std::string format;
  ImageKind(Setting(s.Image), true, &ext, &format);
  if (Setting(s.ImageType_SourceCheck) != 0)
    ExportBooksSourceImages(books, flagged, f.base, ext, format, sourceCount);
  if (Setting(s.SplitCheck) != 0) ExportBooksSplitImages(books, flagged, f.base, ext, format, halvesCount);
  FinalOpenPrompt(UiTextId::MessageBox_OKOpenDirElseCancel, {f.source, f.processed});
}

void WaittingCore::ExportBooksSourceImages(const std::vector<BookNode*>& books,
                                           const std::vector<BookNode*>& flagged, const std::u16string& base,
                                           const std::u16string& ext, const std::string& format, int total) {
  const std::u16string prefix = host_->Settings().ImageNamePrefix;
  std::u16string error;
  int done = 0;
  for (BookNode* book : books) {
    // For a book named "Atlas" and base "/x/" this is "/x/Source/Atlas/" when the book is flagged,
    // else "/x/Source/".
    const std::u16string folder = WithSlash(base + u"Source/" + BookSubfolder(book, flagged));
    bool folderMade = false;
    for (int i = 0; i < book->pages.GetSize(); ++i) {
      PageRecord* page = book->pages[i];
      // Returns instead of breaking, because a break would go on with the next book.
      if (IsCancelRequested()) return;
      if (!page->isChecked) continue;
      const std::u16string from = PagePath(book, page, true, false);
      if (!Exists(from)) {
        AddProblem(from + u": missing; not exported.");
        continue;
      }
      // The folder is made at the first page whose file exists, so a book without files leaves no
      // empty folder. If that fails, the rest of this book is given up and the next one is tried.
      if (!folderMade && !(folderMade = MakeExportFolder(folder))) break;
      if (!exportfiles::ExportImage(from, folder + prefix + Number(i + 1) + u"." + ext, format, &error))
        AddProblem(error);
      SetProgressText(Count(++done, total));
    }
  }
}

void WaittingCore::ExportBooksSplitImages(const std::vector<BookNode*>& books, const std::vector<BookNode*>& flagged,
                                          const std::u16string& base, const std::u16string& ext,
                                          const std::string& format, int total) {
  const std::u16string prefix = host_->Settings().ImageNamePrefix;
  std::u16string error;
  int done = 0;
  for (BookNode* book : books) {
    const std::u16string folder = WithSlash(base + u"ProcessedSplit/" + BookSubfolder(book, flagged));
    bool folderMade = false;
    for (int i = 0; i < book->pages.GetSize(); ++i) {
      PageRecord* page = book->pages[i];
      if (IsCancelRequested()) return;
      if (!page->isChecked) continue;
      if (!folderMade && !(folderMade = MakeExportFolder(folder))) break;
      const std::u16string left = PagePath(book, page, false, true);
      // A page without a left half is skipped without a problem entry, unlike in the export of a
      // single book.
      if (Exists(left)) {
        for (bool isLeft : {true, false}) {
          const std::u16string from = isLeft ? left : PagePath(book, page, false, false);
          if (!isLeft && !Exists(from)) continue;
          const std::u16string to = folder + prefix + Number(i + 1) + (isLeft ? u"_left." : u"_right.") + ext;
          if (!exportfiles::ExportImage(from, to, format, &error)) AddProblem(error);
          // Counts per half, not per page, to match the total from CountBookPages; a half that
          // could not be exported counts too.
          SetProgressText(Count(++done, total));
        }
      }
    }
  }
}

// The chosen books share one source PDF and one split PDF. Both use the same page options, and an
// empty list ends the job without a prompt.
void WaittingCore::ExportBooksAsPdf(const std::vector<BookNode*>& books) {
  if (books.empty()) return;
  int sourceCount = 0, halvesCount = 0;
  CountBookPages(books, &sourceCount, &halvesCount);
  const AppSettings& s = host_->Settings();
  const PdfPageOptions o = ChoosePdfPageOptions();
  std::u16string source, split;
  if (Setting(s.ImageType_SourceCheck) != 0) source = WriteBooksSourcePdf(books, sourceCount, o);
  if (Setting(s.SplitCheck) != 0) split = WriteBooksSplitPdf(books, halvesCount, o);
  FinalOpenPrompt(UiTextId::MessageBox_OKOpenFileElseCancel, {source, split});
}
