// CDlg_FileList: the page operations behind the list's buttons, context menu
// and item notifications: deletes, half deletes, page order, check-all,
// opening files, import, export and saving an edited view.
//
// Every operation that changes which files a page has rewrites Config.xml,
// so the stored tree never lists files that are gone.
#include <QCursor>
#include <QImageWriter>
#include <QMenu>
#include <filesystem>

#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "book/PageSelection.h"
#include "book/PreviewNotices.h"
#include "config/AppSettings.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/core/PageListLayout.h"
#include "roles/PageListHost.h"
#include "roles/SelectedBook.h"
#include "win/atomicfile.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/strings.h"

namespace {

using win::U8;
using win::Exists;
using win::WithSlash;

// Accepts both kinds of slash. "Source/0001.jpg" finds the slash at index 6 and returns
// "0001.jpg"; a path without a slash comes back whole, and one that ends in a slash gives an empty
// name.
std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Renames over the target in one step; the target stays when it fails.
bool MoveOver(const std::u16string& from, const std::u16string& to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(U8(from)), std::filesystem::path(U8(to)), ec);
  return !ec;
}

int AskWarning(PageListHost* main, const std::u16string& text, bool twoButtons) {
  const UiTextTable& t = main->UiTexts();
  return dialogs::ShowMessage(main->Window(), t[UiTextId::MessageBox_Warning], text, twoButtons, true);
}

}  // namespace

// --- Deleting -----------------------------------------------------------------------

void CDlg_FileList::DeletePage(PageRecord* page) {
  // Removes the files and the record only. Selecting a neighbour, refreshing the buttons and
  // saving the tree are left to the callers, which lets OnDeleteCheckedPages do that once for a
  // whole batch.
  PageListHost* main = m_host;
  if (!page || !main) return;
  const std::u16string files[] = {
      GetThumbnailPath(page, true, false),  GetThumbnailPath(page, false, true),
      GetThumbnailPath(page, false, false), GetPagePath(page, true, false),
      GetPagePath(page, false, true),       GetPagePath(page, false, false),
      m_list.GetSplitSourcePath(page, true), m_list.GetSplitSourcePath(page, false)};
  // A file that cannot be deleted is reported and the loop goes on, so the record below is removed
  // in either case. The paths were all built from the record beforehand.
  for (const std::u16string& f : files)
    if (!DeleteFileIfExists(f)) Tell(previewnotice::NotDeleted(LanguageMode(), f));
  m_list.RemoveItem(page->id);
}

// Both delete paths call this once no page is left. The scroll position is zeroed in the selected
// node as well as in the list, so the two agree.
void CDlg_FileList::EmptyListReset() {
  PageListHost* main = m_host;
  if (!main) return;
  if (main->IsPreviewMode()) {
    main->SetToolbarState(1);
    main->ShowScanButtons(true);
  }
  if (BookNode* node = main->GetSelectedNode()) node->listScrollPos = 0;
  m_list.SetScrollPos(0);
  ResetCurrentPageId();
  main->ClearViewFrames();
  CloseEditButtons();
}

void CDlg_FileList::CloseEditButtons() {
  if (m_host) m_host->CloseSidePanels();
}

// position is the index the deleted page had, which the following page now holds. With five pages
// and index 1 deleted, the old index 2 is selected; with index 4 deleted, n is 4 and position
// drops to 3. Deleting the only page gives position -1 and a null next.
void CDlg_FileList::AfterSingleDelete(int position) {
  PageListHost* main = m_host;
  const int n = GetPageCount();
  if (position >= n) position = n - 1;
  PageRecord* next = position >= 0 ? SelectPageAt(position) : nullptr;
  TrackPage(next);
  if (next) s_nLastShownPageId = next->id;
  if (m_selection) m_selection->Deleted(next);
  UpdateButtonsForCount();
  UpdateMainButtonsForPages();
  if (main && main->GetUiMode() == uimode::kCapture) ShowExportButtons(false);
  CloseEditButtons();
  if (n == 0) EmptyListReset();
  m_list.UpdateScrollBars();
  RedrawList();
  if (main) main->Store().SaveAll();
}

LRESULT CDlg_FileList::OnDeletePage(PageRecord* page) {
  PageListHost* main = m_host;
  if (!page || !main) return 0;
  const UiTextTable& t = main->UiTexts();
  // The separator is a backslash followed by the letter n, two characters and not a line break;
  // ShowMessage receives the text in that form.
  if (AskWarning(main, t[UiTextId::MessageBox_Remove_Tooltip] + u"\\n" + t[UiTextId::MessageBox_CannotRestore], true) !=
      IDOK)
    return 0;
  RemovePageSilently(page);
  return 0;
}

// The index has to be read before DeletePage, since afterwards the page is no longer in the list
// to be found. A page that is not in this list is refused before any file is touched. The question
// to the user belongs to OnDeletePage.
void CDlg_FileList::RemovePageSilently(PageRecord* page) {
  const int position = m_list.FindItemIndex(page);
  if (position < 0) return;
  DeletePage(page);
  AfterSingleDelete(position);
}

void CDlg_FileList::OnDeleteCheckedPages() {
  PageListHost* main = m_host;
  if (!main || !RequireCheckedPages()) return;
  BookNode* node = main->GetSelectedNode();
  if (!node || node->type != kBookNodeBook || node->pages.IsEmpty() || node != m_pBookNode) return;
  const UiTextTable& t = main->UiTexts();
  if (AskWarning(main,
                 t[UiTextId::MessageBox_RemoveAll] + u"\\n" + t[UiTextId::MessageBox_Click_Tooltip] + u"\\n" +
                     t[UiTextId::MessageBox_CannotRestore],
                 true) != IDOK)
    return;
  int last = 0;
  // i moves on only past unchecked items. After a delete the next item slides into the same index
  // and must be tested there; an increment would skip it.
  for (int i = 0; i < m_list.GetCount();) {
    PageRecord* p = m_list.GetItemAt(i);
    if (!p->isChecked) {
      ++i;
      continue;
    }
    // Remembers the item before the latest deleted one. With A B C D and B, C checked, both
    // deletes happen at index 1, last ends as 0 and A gets selected. If only A is checked, last
    // becomes -1 and the clamp below lifts it to 0, the old B.
    last = i - 1;
    DeletePage(p);
  }
  const int n = GetPageCount();
  // An empty list is handled apart because std::clamp needs a lower bound that is not above the
  // upper one, and n - 1 would be -1.
  last = n == 0 ? 0 : std::clamp(last, 0, n - 1);
  PageRecord* next = SelectPageAt(last);
  if (next) s_nLastShownPageId = next->id;
  if (m_selection) m_selection->Deleted(next);
  UpdateButtonsForCount();
  UpdateMainButtonsForPages();
  CloseEditButtons();
  if (n == 0) EmptyListReset();
  m_list.UpdateScrollBars();
  RedrawList();
  main->Store().SaveAll();
}

// --- Context menu, opening, halves ------------------------------------------------------

LRESULT CDlg_FileList::OnPageContextMenu(PageRecord* page) {
  PageListHost* main = m_host;
  if (!page || !main) return 0;
  // The half deletes and the folder command act on GetTrackedPage, so the clicked page has to be
  // tracked before the menu opens.
  TrackPage(page);
  if (page->id != s_nLastShownPageId) ShowPage(page);
  s_nLastShownPageId = page->id;
  const UiTextTable& t = main->UiTexts();
  QMenu menu(this);
  auto add = [&](int id, UiTextId text) {
    const std::u16string& s = t[text];
    menu.addAction(QString::fromUtf16(s.data(), static_cast<int>(s.size())))->setData(id);
  };
  add(1087, UiTextId::Tooltip_OpenLeftImgInIE);
  // Only type 0 offers the half deletes. Both of them set ScanPaperType to 1 on success, so the
  // entries are gone the next time the menu opens for that page.
  if (page->ScanPaperType == 0) {
    menu.addSeparator();
    add(1090, UiTextId::Tooltip_DelLeftImage);
    add(1091, UiTextId::Tooltip_DelRightImage);
  }
  if (QAction* chosen = menu.exec(QCursor::pos())) OnCommand(chosen->data().toInt());
  return 0;
}

void CDlg_FileList::OnShowInExplorer() {
  PageRecord* page = GetTrackedPage();
  if (!page) return;
  // The folder of the Processed left half, opened in the file manager.
  const std::u16string left = GetPagePath(page, false, true);
  // The + 1 keeps the trailing slash: "a/b/x_left.jpg" gives "a/b/". Without a slash, npos + 1
  // wraps to 0 and the folder is an empty string.
  const std::u16string folder = left.substr(0, left.find_last_of(u'/') + 1);
  const win::LaunchResult r = win::ShellOpen(U8(folder));
  if (!r.ok) Tell(previewnotice::NotOpened(LanguageMode(), folder, r.error));
}

LRESULT CDlg_FileList::OnOpenPageFiles() {
  PageRecord* page = GetCurrentPage();
  if (!page) return 0;
  const std::u16string left = GetPagePath(page, false, true), right = GetPagePath(page, false, false);
  // A single page has no right half to open.
  for (const std::u16string& f : {left, right}) {
    if (&f == &right && !Exists(right) && page->ScanPaperType != 0) continue;
    const win::LaunchResult r = win::ShellOpen(U8(f));
    if (!r.ok) Tell(previewnotice::NotOpened(LanguageMode(), f, r.error));
  }
  return 0;
}

void CDlg_FileList::OnDeleteLeftHalf() {
  PageListHost* main = m_host;
  PageRecord* page = GetTrackedPage();
  if (!page || !main) return;
  main->EmptyViews(false, true, true);
  // The right trio is renamed over the left one, so a failed rename leaves
  // both halves of that file as they were.
  const std::pair<std::u16string, std::u16string> trios[] = {
      {m_list.GetSplitSourcePath(page, false), m_list.GetSplitSourcePath(page, true)},
      {GetPagePath(page, false, false), GetPagePath(page, false, true)},
      {GetThumbnailPath(page, false, false), GetThumbnailPath(page, false, true)}};
  bool ok = true;
  for (const auto& [right, left] : trios) {
    // Where a right file exists it takes the left name; where none exists the left file is
    // deleted. So with a right page but no right thumbnail, the old left thumbnail goes too, and
    // no picture of the removed half stays behind under the left name.
    if (Exists(right)) {
      if (!MoveOver(right, left)) {
        ok = false;
        Tell(previewnotice::NotRenamed(LanguageMode(), right));
      }
    } else if (!DeleteFileIfExists(left)) {
      ok = false;
      Tell(previewnotice::NotDeleted(LanguageMode(), left));
    }
  }
  if (ok) page->ScanPaperType = 1;
  ShowPage(page);
  RedrawList();
  main->Store().SaveAll();
}

void CDlg_FileList::OnDeleteRightHalf() {
  PageListHost* main = m_host;
  PageRecord* page = GetTrackedPage();
  if (!page || !main) return;
  main->EmptyViews(false, true, true);
  bool ok = true;
  for (const std::u16string& f :
       {m_list.GetSplitSourcePath(page, false), GetPagePath(page, false, false), GetThumbnailPath(page, false, false)})
    if (!DeleteFileIfExists(f)) {
      ok = false;
      Tell(previewnotice::NotDeleted(LanguageMode(), f));
    }
  // The left files keep their names, so nothing is renamed here. If a delete failed the type stays
  // as it was, and a page of type 0 still gets the half deletes in its menu.
  if (ok) page->ScanPaperType = 1;
  ShowPage(page);
  RedrawList();
  main->Store().SaveAll();
}

// --- Check-all and page order ---------------------------------------------------------------

void CDlg_FileList::OnToggleCheckAll() {
  PageListHost* main = m_host;
  // The mode says what this click does: true checks the items. It is read before SetCheckAllState
  // receives the opposite value for the next click. The tooltip likewise names the next action, so
  // after checking it reads ChooseNone.
  const bool checkAll = m_bCheckAllMode;
  SetCheckAllState(!checkAll);
  m_list.CheckAllItems(checkAll);
  if (main)
    main->UpdateToolTipText(&m_btnCheckAll, main->UiTexts()[checkAll ? UiTextId::Tooltip_ChooseNone
                                                                               : UiTextId::Tooltip_ChooseAll]);
}

void CDlg_FileList::OnToggleOrderAdjust() {
  PageListHost* main = m_host;
  const bool a = m_chkOrderAdjust.IsChecked();
  ShowMoveButtons(a);
  ShowExportButtons(!a);
  const int mode = main ? main->GetUiMode() : 0;
  // Has to follow the call that showed them: in these two modes the export buttons stay hidden
  // even when ordering is switched off.
  if (mode == uimode::kCapture || mode == uimode::kAutoScan) ShowExportButtons(false);
  if (mode == uimode::kBrowsing) ShowImportExportButtons(!a);
  m_btnCheckAll.setVisible(!a);
  m_btnDeleteChecked.setVisible(!a);
  m_list.ShowCheckBoxes(!a);
  RedrawList();
  if (main) main->Settings().OrderAdjust = a ? u"1" : u"0";
}

void CDlg_FileList::MovePageBy(int delta) {
  PageListHost* main = m_host;
  PageRecord* page = GetTrackedPage();
  const int at = m_list.FindItemIndex(page);
  if (!main || !page || at < 0 || !m_pBookNode) return;
  const int to = at + delta;
  if (to < 0 || to >= GetPageCount()) {
    TellText(UiTextId::MessageBox_Tooltip, delta < 0 ? UiTextId::MessageBox_FirstImageYet
                                                     : UiTextId::MessageBox_LastImageYet);
    return;
  }
  // The whole record moves: its check mark and card side go with it.
  m_pBookNode->pages.RemoveAt(at);
  m_pBookNode->pages.InsertAt(to, page);
  m_list.SelectItem(to);
  TrackPage(page);
  if (m_selection) m_selection->Moved(page);
  s_nLastShownPageId = page->id;
  EnsurePageVisible(page);
  RedrawList();
}

void CDlg_FileList::OnMovePageUp() { MovePageBy(-1); }
void CDlg_FileList::OnMovePageDown() { MovePageBy(1); }

// Unlike MovePageBy, this builds a new record at the far end and destroys the old one. Pointers to
// the old page are dead afterwards, which is why tracking, selection and the last shown id all
// take the new record.
void CDlg_FileList::MovePageToEnd(bool top) {
  PageListHost* main = m_host;
  PageRecord* page = GetTrackedPage();
  const int at = m_list.FindItemIndex(page);
  if (!main || !page || at < 0) return;
  const int n = GetPageCount();
  if ((top && at == 0) || (!top && at == n - 1)) {
    TellText(UiTextId::MessageBox_Tooltip, top ? UiTextId::MessageBox_FirstImageYet
                                               : UiTextId::MessageBox_LastImageYet);
    return;
  }
  BookNode* node = main->GetSelectedNode();
  if (!node || node != m_pBookNode) return;
  const bool checked = page->isChecked;
  StoreBooks& data = main->Store();
  PageRecord* moved = data.AddPageRecord(page->filePath, node, top ? 0 : n, page->bookName, page->PaperType,
                                         page->Seal, page->extraFlag, page->ScanPaperType, page->ColorMode,
                                         page->ItemType, page->ShenFenZhengType);
  // The old record sits one place later once the new one is inserted in front of it. With at 2 in
  // five pages, moving to the top leaves the old one at 3, while moving to the bottom inserts at 5
  // and leaves it at 2.
  RemoveArrayItem(top ? at + 1 : at, &node->pages);
  // Freed only after AddPageRecord has read its fields and the array no longer holds it; page must
  // not be used from here on. The check mark was copied earlier because AddPageRecord is not given
  // it.
  delete page;
  PageRecord* shown = m_list.SelectItem(top ? 0 : GetPageCount() - 1);
  if (shown) shown->isChecked = checked;
  TrackPage(moved);
  if (m_selection) m_selection->Moved(moved);
  s_nLastShownPageId = moved ? moved->id : -1;
  m_list.UpdateScrollBars();
  if (top)
    m_list.ScrollToTop();
  else
    m_list.ScrollToEnd();
  RedrawList();
  data.SaveAll();
}

void CDlg_FileList::OnMovePageToTop() { MovePageToEnd(true); }
void CDlg_FileList::OnMovePageToBottom() { MovePageToEnd(false); }

// --- Import and export ---------------------------------------------------------------------

void CDlg_FileList::OnImportSettings() {
  if (m_host) m_host->ShowImportSettings();
}

void CDlg_FileList::ImportFiles() {
  PageListHost* main = m_host;
  if (!main) return;
  // The mode is put back at the end, so the branches in between must not return early.
  const int mode = main->GetUiMode();
  main->SetUiMode(uimode::kListBusy);
  m_bImporting = true;
  // The flag covers just the time of this call. A result of -1 shows the current page again and 2
  // changes nothing; any other value refreshes the buttons and, in preview mode with pages
  // present, selects the last page.
  const int result = main->RunBusyJob({2, 1, 1, 0, 0, 0});
  m_bImporting = false;
  if (result == -1) {
    if (PageRecord* page = GetCurrentPage()) ShowPage(page);
  } else if (result != 2) {
    if (GetPageCount() > 0 && main->IsPreviewMode()) {
      main->ShowPagePreview();
      PageRecord* last = SelectPageAt(GetPageCount() - 1);
      ShowPage(last);
      m_list.ScrollToEnd();
      main->FrameFirstPage();
    }
    UpdateButtonsForCount();
  }
  main->SetUiMode(mode);
}

void CDlg_FileList::OnExportSettings() {
  if (m_host) m_host->ShowExportSettings();
}

bool CDlg_FileList::ConfirmMixedOcrTypes() {
  PageListHost* main = m_host;
  if (!main) return false;
  const AppSettings& s = main->Settings();
  const UiTextTable& t = main->UiTexts();
  const int option = win::ParseInt(s.TQOCROptions);
  static constexpr UiTextId kNames[] = {UiTextId::MainDialog_TQOcrOptions_normal,
                                        UiTextId::MainDialog_TQOcrOptions_document,
                                        UiTextId::MainDialog_TQOcrOptions_businessCard,
                                        UiTextId::MainDialog_TQOcrOptions_idCard};
  // An option outside 0 to 3 falls back to the first name, in step with RecognitionTypeTest, whose
  // default is type 0.
  const std::u16string name = t[option >= 0 && option <= 3 ? kNames[option] : kNames[0]];
  const std::u16string text = t[UiTextId::MainDialog_TQHasCurExportType] + name + u"\\n" +
                              t[option == 3 ? UiTextId::MainDialog_TQIDCardTooltip
                                            : UiTextId::MainDialog_TQHasDiffFileType] +
                              t[UiTextId::MessageBox_Click_Tooltip];
  return AskWarning(main, text, true) == IDOK;
}

void CDlg_FileList::ShowNoOcrTypeMessage() {
  PageListHost* main = m_host;
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  const int option = win::ParseInt(main->Settings().TQOCROptions);
  static constexpr UiTextId kNames[] = {UiTextId::MainDialog_TQOcrOptions_normal,
                                        UiTextId::MainDialog_TQOcrOptions_document,
                                        UiTextId::MainDialog_TQOcrOptions_businessCard,
                                        UiTextId::MainDialog_TQOcrOptions_idCard};
  const std::u16string name = t[option >= 0 && option <= 3 ? kNames[option] : kNames[0]];
  AskWarning(main, t[UiTextId::MainDialog_TQHasCurExportType] + name + u"\\n" + t[UiTextId::MainDialog_TQHasNoSameTypeFile],
             false);
}

// Lets the export go on if the items all have the wanted type, or if the user accepts a mix and at
// least one item fits. With no fitting item it ends in a message and false, even after the user
// agreed to the mix.
bool CDlg_FileList::RecognitionTypeTest(bool checkedOnly) {
  PageListHost* main = m_host;
  if (!main) return false;
  int required = 0;
  // The option number is not the item type: 2 and 3 are swapped, so TQOCROptions "2" looks for
  // items of type 3. Passing the option through unchanged would count the wrong pages.
  switch (win::ParseInt(main->Settings().TQOCROptions)) {
    case 1: required = 1; break;
    case 2: required = 3; break;
    case 3: required = 2; break;
    default: required = 0; break;
  }
  if (!m_list.AllItemsOfType(required, checkedOnly) && !ConfirmMixedOcrTypes()) return false;
  if (m_list.CountItemsOfType(required, checkedOnly) == 0) {
    ShowNoOcrTypeMessage();
    return false;
  }
  return true;
}

void CDlg_FileList::RunExportJob(int job, bool checkedOnly) {
  PageListHost* main = m_host;
  if (!main) return;
  // The type test comes before the buttons change, so a refused export leaves the toolbar as it
  // was.
  if (win::ParseInt(main->Settings().ExportType) == 2 && !RecognitionTypeTest(checkedOnly)) return;
  main->ShowEditButtons(false);
  main->SetToolbarState(1);
  main->RunBusyJob({job, 1, 1, 0, 0, 0});
  main->ShowEditButtons(true);
  main->SetToolbarState(0);
}

void CDlg_FileList::OnExportChecked() {
  if (!RequireCheckedPages()) return;
  // checkedOnly steers only the type test; RunBusyJob gets just the job number. The two arguments
  // must therefore agree on which pages are meant.
  RunExportJob(6, true);
}

void CDlg_FileList::OnExportAll() { RunExportJob(10, false); }

// --- Saving an edited view ---------------------------------------------------------------------

bool CDlg_FileList::SaveEditedImage(const QImage& image, const std::u16string& path, const std::u16string& format) {
  std::string writerFormat;
  if (!GetEncoderClsid(format, &writerFormat)) return false;
  win::AtomicFileReplacer file(U8(path));
  if (file.TempPath().empty()) return false;
  // The image goes to the temporary path and reaches path only through Commit, so a failed write
  // returns before the old file is replaced. The format is named explicitly because QImageWriter
  // would otherwise derive it from the temporary file's suffix.
  QImageWriter writer(QString::fromStdString(file.TempPath()), QByteArray::fromStdString(writerFormat));
  if (!writer.write(image)) return false;
  return file.Commit().ok;
}

bool CDlg_FileList::SaveEditedSourceImage(const QImage& image) {
  PageListHost* main = m_host;
  PageRecord* page = GetCurrentPage();
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  if (!page || image.isNull() || !node) return false;
  TrackPage(page);
  const std::u16string path = WithSlash(main->GetSelectedNodeSourceDir()) + FileNameOf(page->filePath);
  const int position = m_list.FindItemIndex(page);
  // The view is emptied before its file is replaced. The index taken above serves both the
  // thumbnail and selecting the page again.
  main->EmptyViews(true, false, false);
  if (!SaveEditedImage(image, path, u"jpg")) return false;
  main->Store().MakeThumbnail(path, node, position, main->GetSelectedItemText());
  m_list.SelectItem(position);
  RedrawList();
  main->Store().SaveAll();
  return true;
}

bool CDlg_FileList::SaveEditedSplitImage(const QImage& image, bool left) {
  PageListHost* main = m_host;
  PageRecord* page = GetCurrentPage();
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  if (!page || image.isNull() || !node) return false;
  TrackPage(page);
  const std::u16string name = FileNameOf(page->filePath);
  const size_t dot = name.rfind(u'.');
  const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  // With baseName 0001 and a filePath ending in .jpg, the left half is 0001_left.jpg. The
  // extension also picks the format passed to SaveEditedImage, so a half is written in the format
  // its own name states.
  const std::u16string path = WithSlash(main->GetSelectedNodeProcessedDir()) + page->baseName +
                              (left ? u"_left" : u"_right") + u"." + extension;
  const int position = m_list.FindItemIndex(page);
  main->EmptyViews(false, left, !left);
  if (!SaveEditedImage(image, path, extension)) return false;
  main->Store().MakeThumbnail(path, node, position, main->GetSelectedItemText());
  m_list.SelectItem(position);
  RedrawList();
  main->Store().SaveAll();
  return true;
}
