// The page jobs: imports, the flatten of the checked pages, the page-type
// attribute and the camera refocus.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "config/BookModel.h"
#include "config/CAppData.h"
#include "config/PagePaths.h"
#include "controls/core/PageListLayout.h"
#include "jobs/JobHost.h"
#include "jobs/WaittingCore.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/regularfile.h"
#include "win/strings.h"

namespace fs = std::filesystem;

namespace {

using win::WithSlash;
using win::Exists;

// Copies through a temporary file, so a failed copy leaves the target as it was.
bool CopyFileAtomically(const std::u16string& from, const std::u16string& to) {
  std::error_code ec;
  const fs::path src(win::Utf16ToUtf8(from));
  const auto size = fs::file_size(src, ec);
  // A missing source ends here, before a temporary file is asked for.
  if (ec) return false;
  win::AtomicFileReplacer out(win::Utf16ToUtf8(to));
  if (out.TempPath().empty()) return false;
  // Overwriting is allowed because the temporary file may already exist under that name.
  if (!fs::copy_file(src, out.TempPath(), fs::copy_options::overwrite_existing, ec) || ec) return false;
  // The sizes are compared before Commit, so a short copy never replaces the target. For example,
  // 900 bytes copied of 1000 return false.
  return fs::file_size(out.TempPath(), ec) == size && out.Commit().ok;
}

// "Scan.JPG " gives "jpg", "a.b.png" gives "png", and a name without a dot gives an empty string.
// Blanks around the extension are dropped; one made of blanks alone becomes empty.
std::u16string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  ext.erase(0, ext.find_first_not_of(" \t"));
  ext.erase(ext.find_last_not_of(" \t") + 1);
  // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
  // of UTF-8 names can have as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return win::Utf8ToUtf16(ext);
}

}  // namespace

// The jobs get the paths of page images here: source picks the original scan, otherwise left
// chooses between the halves. A null book, page or host gives an empty path instead of a crash.
std::u16string WaittingCore::PagePath(const BookNode* book, const PageRecord* page, bool source, bool left) const {
  if (!book || !page || !host_) return {};
  const std::u16string folder = CAppData::GetNodeFolderPath(book, host_->BooksFolder());
  return pagepaths::PageImagePath(folder, page, source, left);
}

// resultCode tells the caller how it ended: 0 without a usable book, 2 when the file dialog was
// cancelled, -1 when the folder or a file failed, and 1 once the loop has run through to the final
// save. A cancel during the loop also ends in 1, with the files added so far saved.
void WaittingCore::ImportFiles() {
  resultCode = 0;
  BookNode* node = host_->SelectedNode();
  if (!node) return;
  if (node->type != kBookNodeBook) {
    Fail(u"Choose a book to import the files into.");
    return;
  }
  // Folder and item text are taken before the dialog opens and used for the whole batch.
  const std::u16string sourceDir = WithSlash(host_->SelectedNodeSourceDir());
  const std::u16string itemText = host_->SelectedItemText();
  const std::vector<std::u16string> files = host_->ChooseImageFiles(
      u"Image File(*.jpeg;*.jpg;*.png;*.bmp;)|*.jpeg;*.jpg;*.png;*.bmp;|Jpeg File(*.jpeg;)|*.jpeg;|"
      u"Jpg File(*.jpg;)|*.jpg;|Png File(*.png;)|*.png;|Bmp File(*.bmp;)|*.bmp;||");
  if (files.empty()) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    resultCode = 2;
    return;
  }
  if (sourceDir.empty() || !win::MakeDirectories(win::Utf16ToUtf8(sourceDir))) {
    resultCode = -1;
    Fail(u"The folder " + sourceDir + u" could not be created.");
    return;
  }
  const int n = static_cast<int>(files.size());
  int added = 0;
  for (const std::u16string& file : files) {
    if (IsCancelRequested()) break;
    // The first file that fails ends this import, whereas ImportFolder reports it and goes on.
    if (host_->AppendFile(file, node, sourceDir, itemText, 0) != 0) {
      // What was added before stays, and is saved.
      resultCode = -1;
      AddProblem(file + u": could not be added.");
      SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
      if (added > 0 && !host_->SaveAll()) AddProblem(u"Config.xml could not be saved.");
      return;
    }
    SetProgressText(Count(++added, n));
  }
  if (!host_->SaveAll()) Fail(u"Config.xml could not be saved.");
  else if (!IsCancelRequested()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
  resultCode = 1;
}

void WaittingCore::ImportFolder() {
  const std::optional<std::u16string> chosen = host_->ChooseFolder(u"请选择结果目录：");
  if (!chosen) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  const std::u16string folder = WithSlash(*chosen);
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep an unreadable folder from throwing. An error while stepping ends
  // the loop, is reported below, and the names found until then are still imported.
  for (fs::directory_iterator it(win::Utf16ToUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden files and subfolders are passed over; the import does not descend.
    if (name.empty() || name[0] == '.' || it->is_directory(ec)) continue;
    const std::u16string ext = LowerExtension(name);
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"bmp") names.push_back(name);
  }
  if (ec) AddProblem(folder + u": could not be read completely.");
  // Directory order is unspecified, so sorting fixes the page order. It compares bytes:
  // "page10.jpg" comes before "page2.jpg", and capitals before small letters.
  std::sort(names.begin(), names.end());
  const int total = static_cast<int>(names.size());
  BookNode* node = host_->SelectedNode();
  if (node && node->type == kBookNodeBook) {
    const std::u16string sourceDir = host_->SelectedNodeSourceDir();
    const std::u16string itemText = host_->SelectedItemText();
    int done = 0;
    for (const std::string& name : names) {
      if (IsCancelRequested()) break;
      const std::u16string file = folder + win::Utf8ToUtf16(name);
      if (host_->AppendFile(file, node, sourceDir, itemText, 1) != 0) AddProblem(file + u": could not be added.");
      SetProgressText(Count(++done, total));
    }
    host_->RefreshPageList();
    host_->ShowViews();
  } else {
    AddProblem(u"Choose a book to import the files into.");
  }
  if (!host_->SaveAll()) Fail(u"Config.xml could not be saved.");
  else if (!IsCancelRequested()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
}

// Flattens the checked pages again from their source images, after a confirmation. Pages that fail
// keep their state and are reported, and the run goes on; a cancel still saves what was done.
void WaittingCore::FlattenCheckedPages() {
  BookNode* book = SelectedBook(true);
  if (!book) return;
  int total = 0;
  for (PageRecord* page : book->pages) total += page->isChecked ? 1 : 0;
  if (total == 0) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  if (!Ask(UiTextId::MessageBox_Flat_Caption, Text(UiTextId::MessageBox_Flat_Tooltip) + u"\n" +
                                                  Text(UiTextId::MessageBox_Click_Tooltip))) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  // The preview lets go of the half files before they are rewritten; FinishPageProcessing shows
  // the current page's halves again.
  host_->SetPreviewHalves({}, {});
  const bool removeFinger = host_->Store().IsRemoveFingerOn();
  const std::u16string folder = CAppData::GetNodeFolderPath(book, host_->BooksFolder());
  int done = 0;
  for (PageRecord* page : book->pages) {
    if (IsCancelRequested()) break;
    if (!page->isChecked) continue;
    ++done;
    // Skips the progress text as well: with three checked pages and the second of this type, the
    // text goes from 1 to 3.
    if (page->ScanPaperType == 2) continue;  // counted, not flattened
    ProcessPageFromSource(book, page, folder, removeFinger, false);
    SetProgressText(Count(done, total));
  }
  FinishPageProcessing(book);
}

// Rebuilds a page's derived files from its source: the halves, their uncoloured copies, the colour
// mode and the thumbnails, in that order. asCaptured decides about a failed flatten: false leaves
// the page alone and returns false, true falls back to the whole source picture. Later problems
// with the copies or the colour are reported, but the result stays true.
bool WaittingCore::ProcessPageFromSource(BookNode* book, PageRecord* page, const std::u16string& folder,
                                         bool removeFinger, bool asCaptured) {
  const std::u16string s = PagePath(book, page, true, false);
  const std::u16string l = PagePath(book, page, false, true);
  const std::u16string r = PagePath(book, page, false, false);
  bool whole = page->ScanPaperType == 2;
  if (!whole) {
    // A negative result is a failure. Pages of type 2 never get here, as they are kept whole.
    const int result = host_->FlattenPageLogged(s, l, r, 2, removeFinger ? 1 : 0, page->PaperType ? 1 : 0, 0,
                                                page->Seal ? 1 : 0, page->extraFlag ? 1 : 0);
    if (result < 0 && !asCaptured) {
      // The page stays as it was: no copy, colour or thumbnails.
      AddProblem(page->baseName + u": the flatten failed; the page is unchanged.");
      return false;
    }
    whole = result < 0;
  }
  if (whole) {
    // A page kept whole is its Source; a failed flatten of a capture keeps
    // the Source and the failure picture, as the capture itself does.
    const bool failed = page->ScanPaperType != 2;
    if (!CopyFileAtomically(s, l) ||
        (failed && page->ScanPaperType == 0 &&
         !CopyFileAtomically(win::Utf8ToUtf16(controls::FlattenFailedPicturePath()), r))) {
      AddProblem(l + u": could not be written.");
      return false;
    }
  }
  // These copies must be taken before the colour mode changes the halves in place, so that a
  // version without the filter remains.
  const std::u16string leftCopy = pagepaths::PageSplitSourcePath(folder, page, true);
  const std::u16string rightCopy = pagepaths::PageSplitSourcePath(folder, page, false);
  if (Exists(l) && !CopyFileAtomically(l, leftCopy)) AddProblem(leftCopy + u": could not be written.");
  if (page->ScanPaperType == 1) {
    std::error_code ec;
    // Removes a right copy left from an earlier type of the page. The error code is ignored, since
    // usually there is no such file.
    fs::remove(fs::path(win::Utf16ToUtf8(rightCopy)), ec);
  } else if (Exists(r) && !CopyFileAtomically(r, rightCopy)) {
    AddProblem(rightCopy + u": could not be written.");
  }
  if (page->ColorMode != 1) {
    for (const std::u16string& half : {l, r})
      if (Exists(half) && host_->ApplyColorModeToFile(half, page->ColorMode) != 0)
        AddProblem(half + u": the colour mode could not be applied.");
  }
  // Thumbnails are made last so that they show the halves with their colour applied.
  if (Exists(l)) host_->SaveThumbnail(l, 1);
  if (Exists(r)) host_->SaveThumbnail(r, 1);
  return true;
}

// Works from its arguments and not from host_, so it can be asked without a running job. A null
// book gives an empty list.
std::vector<PageRecord*> WaittingCore::UnfinishedPages(const StoreBooks& store, const std::u16string& booksFolder,
                                                      const BookNode* book) {
  std::vector<PageRecord*> unfinished;
  if (!book) return unfinished;
  const std::u16string folder = CAppData::GetNodeFolderPath(book, booksFolder);
  std::vector<uint8_t> bytes;
  // Read once and passed to the check of each page, instead of once per page.
  win::ReadRegularFile(controls::ProcessingPicturePath(), &bytes);
  const std::string picture(bytes.begin(), bytes.end());
  // Halves go missing only where the flatten runs after every capture.
  const bool halvesExpected = store.IsAutoFlatOn();
  for (PageRecord* page : book->pages)
    if (controls::PageProcessingUnfinished(folder, page, picture, halvesExpected)) unfinished.push_back(page);
  return unfinished;
}

namespace {

// Adds a parent before its children, in tree order, and looks below books too. A null root leaves
// the list empty.
void CollectBooks(BookNode* node, std::vector<BookNode*>* books) {
  if (node == nullptr) return;
  if (node->type == kBookNodeBook) books->push_back(node);
  for (BookNode* child : node->children) CollectBooks(child, books);
}

}  // namespace

// Stops at the first book with an unfinished page. Books for which folder operations are not
// allowed do not count, matching what ReprocessUnfinishedPages will work on.
bool WaittingCore::HasUnfinishedPages(const StoreBooks& store, const std::u16string& booksFolder) {
  std::vector<BookNode*> books;
  CollectBooks(store.GetRootNode(), &books);
  for (const BookNode* book : books)
    if (store.FolderOperationAllowed(book) && !UnfinishedPages(store, booksFolder, book).empty()) return true;
  return false;
}

void WaittingCore::ReprocessUnfinishedPages() {
  StoreBooks& data = host_->Store();
  std::vector<BookNode*> books;
  CollectBooks(data.GetRootNode(), &books);
  // The list is completed before any page is processed, because processing changes the files by
  // which pages are judged unfinished; it also gives the total for the progress.
  std::vector<std::pair<BookNode*, PageRecord*>> unfinished;
  for (BookNode* book : books)
    if (data.FolderOperationAllowed(book))  // unsafe books are never written
      for (PageRecord* page : UnfinishedPages(data, host_->BooksFolder(), book)) unfinished.emplace_back(book, page);
  host_->SetPreviewHalves({}, {});
  const bool removeFinger = data.IsRemoveFingerOn();
  int done = 0;
  for (const auto& [book, page] : unfinished) {
    if (IsCancelRequested()) break;
    // Passing true treats the page like a fresh capture: if the flatten fails again, the page
    // still gets its source picture.
    ProcessPageFromSource(book, page, CAppData::GetNodeFolderPath(book, host_->BooksFolder()), removeFinger, true);
    SetProgressText(Count(++done, static_cast<int>(unfinished.size())));
  }
  if (!IsCancelRequested()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
  // Saving follows the success text, so a failed save has the last word. With nothing unfinished
  // there is nothing to save.
  if (!unfinished.empty() && !host_->SaveAll()) Fail(u"Config.xml could not be saved.");
  host_->RefreshPageList();
}

void WaittingCore::FinishPageProcessing(BookNode* book) {
  if (!IsCancelRequested()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
  // The current page is asked for before ResetCurrentPageId below forgets it.
  if (PageRecord* current = host_->CurrentPage())
    host_->SetPreviewHalves(PagePath(book, current, false, true), PagePath(book, current, false, false));
  if (!host_->SaveAll()) Fail(u"Config.xml could not be saved.");
  host_->ResetCurrentPageId();
  host_->RefreshPageList();
}

// Changes the two type fields of the checked pages and no image; the new type takes effect when a
// page is next processed. p1 selects double or single page, and pageAttrValue goes into
// ScanPaperType as it is.
void WaittingCore::SetCheckedPagesPaperType() {
  BookNode* book = SelectedBook(true);
  if (!book) return;
  int total = 0;
  for (PageRecord* page : book->pages) total += page->isChecked ? 1 : 0;
  if (total == 0) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  const std::u16string kind = Text(p1 ? UiTextId::Tooltip_DoublePage : UiTextId::Tooltip_SinglePage);
  if (!Ask(UiTextId::Setting_Caption, Text(UiTextId::MessageBox_PagePropSetting) + u":" + kind + u"?\n" +
                                          Text(UiTextId::MessageBox_Click_Tooltip))) {
    SetProgressText(Text(UiTextId::WaittingDlg_Cancel));
    return;
  }
  int done = 0;
  for (PageRecord* page : book->pages) {
    // Pages changed before a cancel keep their new type and are saved below.
    if (IsCancelRequested()) break;
    if (!page->isChecked) continue;
    page->PaperType = p1 != 0;
    page->ScanPaperType = pageAttrValue;
    SetProgressText(Count(++done, total));
  }
  if (!IsCancelRequested()) SetProgressText(Text(UiTextId::WaittingDlg_Success));
  if (!host_->SaveAll()) Fail(u"Config.xml could not be saved.");
  host_->RefreshPageList();
}

// Gives the auto focus one second, ten steps of 100 ms shown as 10 to 100, and then sets the focus
// mode by camera model.
void WaittingCore::RefocusCamera() {
  host_->SetFocusAuto(true);
  for (int i = 1; i <= 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ShowProgress(i * 10);
  }
  const int model = host_->CameraModelIndex();
  // Models 1 and 5 are switched on once more and then off, 3 and 7 just off; for other models auto
  // focus stays on.
  if (model == 1 || model == 5) {
    host_->SetFocusAuto(true);
    host_->SetFocusAuto(false);
  } else if (model == 3 || model == 7) {
    host_->SetFocusAuto(false);
  }
  SetProgressText(u"OK");
}
