// The page list panel (dialog 132) at the right of the main window: the
// pages of the book selected in the tree as a thumbnail list, with check-all,
// delete-checked, import, export, view and page-order buttons around it. It
// follows the book and page the tree chooses in the shared page selection
// (book/PageSelection.h) and makes the selection's other changes, which the
// preview and the tool panels observe.
//
// The panel owns no page: the list is bound to the selected book's page
// array. The page it treats as current is held by id and resolved in the
// bound book when used, so a book change or a removed page never leaves it
// pointing at a freed record.
#pragma once

#include <QFont>
#include <QImage>
#include <atomic>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "dialogbase/ChildPanel.h"
#include "controls/FButton.h"
#include "controls/FListBox.h"
#include "controls/FRadioButton.h"
#include "config/UiTextKeys.h"
#include "book/PageSelection.h"
#include "roles/PageListView.h"

// Scan-to-position requests for a page (wParam and lParam name it as the
// list's notifications do); nothing in the program sends them.
inline constexpr UINT WM_PAGELIST_SCAN_BEFORE = 0x7E8;
inline constexpr UINT WM_PAGELIST_SCAN_REPLACE = 0x7E9;
inline constexpr UINT WM_PAGELIST_SCAN_AFTER = 0x7EA;

class BookNode;
class CaptureIntakeHost;
class PageListHost;
struct FlattenEnd;
struct PageRecord;

class CDlg_FileList : public ChildPanel, public PageListView {
 public:
  static constexpr int IDD = 132;
  CDlg_FileList();
  ~CDlg_FileList() override;

  // --- Binding and pages ------------------------------------------------------
  // The selection the list follows and changes; none set changes nothing
  // but the list. The list binds to each book chosen in it and shows the
  // book's buttons, and makes a page chosen there by another panel its
  // current one.
  void SetSelection(book::PageSelection* selection);
  // The main window the list and its capture intake work for; without one
  // the list shows pages and files nothing.
  void SetHosts(PageListHost& host, CaptureIntakeHost& intake) {
    m_host = &host;
    m_intake = &intake;
  }
  // Binds the list to the node's pages and folder; null unbinds. The
  // current page is cleared either way and the buttons stay as they are.
  // With a selection the node becomes its book, and the list binds as the
  // selection tells it.
  void SetBookNode(BookNode* node);
  BookNode* GetBookNode() const { return m_pBookNode; }
  PageRecord* SelectPageAt(int index) override;
  // The first listed page with its current flag set, or null.
  PageRecord* GetCurrentPage() const override { return m_list.GetCurrentItem(); }
  // The page selection and navigation last made current, while it is still
  // a page of the bound book; else null.
  PageRecord* GetTrackedPage() const;
  int GetPageCount() const override { return m_list.GetCount(); }
  std::u16string GetPagePath(const PageRecord* page, bool source, bool left) const override;
  std::u16string GetSplitSourcePath(const PageRecord* page, bool left) const override {
    return m_list.GetSplitSourcePath(page, left);
  }
  std::u16string GetThumbnailPath(const PageRecord* page, bool source, bool left) const;
  // Deletes the file when it exists; true when it is gone afterwards.
  static bool DeleteFileIfExists(const std::u16string& path);

  // Makes the page the selection's (the views show it); null does nothing.
  // Returns 0.
  int ShowPage(PageRecord* page) override;
  void ShowPreviousPage();
  void ShowNextPage();
  void RedrawList() override { m_list.update(); }
  // Tells the list, on its own thread and after the caller's current work,
  // that a thumbnail file was written; any thread may call it.
  void PostThumbnailWritten(const std::u16string& thumbnailPath) override;
  const QWidget& ListWindow() const override { return *this; }
  void EnsurePageVisible(const PageRecord* page) override { m_list.EnsureItemVisible(page); }
  void SetListScrollPos(int pixels) { m_list.SetScrollPos(pixels); }
  // The next click on the shown page loads it again.
  static void ResetCurrentPageId() { s_nLastShownPageId = -1; }
  static int LastShownPageId() { return s_nLastShownPageId; }
  static void SetLastShownPageId(int id) { s_nLastShownPageId = id; }
  // False, after telling the operator, when no page is checked.
  bool RequireCheckedPages() override;

  // --- Button groups ------------------------------------------------------------
  void UpdateMainButtonsForPages();
  void UpdateButtonsForCount();
  void UpdateButtonsAfterLoad();
  void ShowViewButtons(bool show);
  void ShowListButtons(bool show);
  void ShowExportButtons(bool show);
  void ShowMoveButtons(bool show);
  void ShowImportSettingsButton(bool show);
  void ShowImportExportButtons(bool show);
  void UpdateExportButtons();
  void EnableExportButtons(bool disable);
  // True: the check-all button checks all pages on its next click.
  void SetCheckAllState(bool checkAllNext);
  void RefreshTooltips();
  void OnButton1003() {}
  void LayoutList();
  void LayoutButtons();

  // --- Capture intake (CDlg_FileListIntake.cpp) --------------------------------
  // The four capture handlers. Each takes the capture redeemed from its
  // message; every exit ends the camera's capture and clears the camera
  // button's busy flag. 0, or -1 when nothing was filed.
  LRESULT Custom_ScanAppend_ImgBack(const QImage& image);
  LRESULT OnScanInsertBefore(const QImage& image);
  LRESULT OnScanInsertAfter(const QImage& image);
  LRESULT OnScanReplacePage(const QImage& image);
  // Files the picture as one or more pages at the end of the book selected
  // in the tree: 0 filed, -1 not. The folder argument is not used. May run
  // on a worker thread (import jobs): widget work then goes to the GUI thread.
  int AppendFile(const QImage& image, BookNode* node, const std::u16string& folder,
                 const std::u16string& bookName, bool inBusyDialog) override;
  bool SaveImage_ByTimestamp(const QImage& image, std::u16string* path);
  bool SaveImageOnModelCanvas(const QImage& image, const std::u16string& path);
  // JPEG at the ImageQuality setting with the picture's resolution, written
  // atomically; false (operator told) when the file was not written.
  bool SaveImageEx(const QImage& image, const std::u16string& path);
  static bool GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat);
  // Straightens and crops the document in the file in place (keep-the-
  // picture mode with deskew on); the file stays as it was on any failure.
  void DeskewAndCrop(const std::u16string& file);
  // Cuts every document on the picture into its own file (the first over
  // the file itself): m_arrDeskewFiles holds the files written.
  void DeskewAndCropMulti(const std::u16string& file);
  int AutoFlatCapturedPage(const std::u16string& file, bool inBusyDialog, bool doublePage, bool flatOption,
                           int extra);
  void ReplacePageImage(const QImage& image);
  int CheckBlankPage(PageRecord* page);
  // The blank-page test on a page of any book (the bound one or not).
  int CheckBlankPageOf(BookNode* book, PageRecord* page);
  void QueueReplaceTarget(PageRecord* page);
  void ShowFlattenFailedMessage();
  void ToggleIdCardSide();
  LRESULT OnScanBefore(PageRecord* page);
  LRESULT OnScanReplace(PageRecord* page);
  LRESULT OnScanAfter(PageRecord* page);
  // The files the last deskew wrote.
  const std::vector<std::u16string>& DeskewFiles() const { return m_arrDeskewFiles; }
  // The deskew animation after a single-document deskew (off for batch
  // work and benchmarks).
  void SetDeskewAnimationEnabled(bool on) { m_bDeskewAnimation = on; }

  // --- Page operations (CDlg_FileListPages.cpp) ----------------------------------
  void DeletePage(PageRecord* page);
  void RemovePageSilently(PageRecord* page);
  LRESULT OnDeletePage(PageRecord* page);
  void OnDeleteCheckedPages();
  LRESULT OnPageContextMenu(PageRecord* page);
  void OnShowInExplorer();
  LRESULT OnOpenPageFiles();
  void OnDeleteLeftHalf();
  void OnDeleteRightHalf();
  void OnToggleCheckAll();
  void OnToggleOrderAdjust();
  void OnMovePageUp();
  void OnMovePageDown();
  void OnMovePageToTop();
  void OnMovePageToBottom();
  void OnImportSettings();
  void ImportFiles();
  void OnExportSettings();
  void OnExportChecked();
  void OnExportAll();
  // True when the image was stored into the current page's file.
  bool SaveEditedSourceImage(const QImage& image);
  bool SaveEditedSplitImage(const QImage& image, bool left);
  // Deskew stays off while the import runs.
  bool IsImportRunning() const { return m_bImporting; }

  // The thumbnail list's caption prefix and the position of a page in it
  // (-1 when not listed), for the correction-mode title.
  const std::u16string& GetCaptionPrefix() const { return m_strCaptionPrefix; }
  int GetPageIndex(const PageRecord* page) const { return m_list.FindItemIndex(page); }

  // --- Message handlers ------------------------------------------------------------
  LRESULT OnBeforeSelect();
  LRESULT OnSelectPage(PageRecord* page);
  LRESULT OnToggleCheck(PageRecord* page);
  LRESULT OnListScrolled(int pixels);
  void OnListView();
  void OnThumbnailView();

  // Controls, for the frame and tests.
  controls::FListBox& List() { return m_list; }
  controls::FButton* Button(int id);
  controls::FCheckBox& OrderAdjustCheck() { return m_chkOrderAdjust; }
  bool IsThumbnailView() const { return m_bThumbnailView; }
  bool IsCheckAllMode() const { return m_bCheckAllMode; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void InitListSkin();
  void InitButtonSkins();
  void InitToolTips(bool updating);
  void InitOrderControls();
  // Skins an FButton from images listed disabled, down, hover, normal.
  static void SetButtonImages(controls::FButton& b, const std::u16string& disabled,
                              const std::u16string& down, const std::u16string& hover,
                              const std::u16string& normal);
  void SetViewButtonImages();
  bool OrderAdjustOn() const;
  void TrackPage(const PageRecord* page);
  // The list's part of a selection change: bound to a chosen book, and a
  // page chosen by another panel made current and shown as such.
  void OnSelectionChanged(const book::PageSelection& selection, book::SelectionChange change);
  void BindBook(BookNode* node);
  // The button groups for a chosen book: its list, view and export buttons;
  // all hidden without one.
  void ShowButtonsForBook(const BookNode* node);
  void ShowNavigatedPage(PageRecord* page, bool atEnd, bool first);
  QSize UnitCell() const;
  // Intake helpers.
  struct ScanValues;
  ScanValues ReadScanValues(bool fromScanPanel) const;
  bool DeskewApplies(bool multi) const;
  std::u16string NewTimestampPath(const BookNode* node);
  // The capture's page files in the node's Source folder: one, or one per
  // document cut; false (operator told) when none was written.
  bool WriteCaptureFiles(const QImage& image, BookNode* node, bool multi, std::vector<std::u16string>* files);
  LRESULT OnScanInsert(const QImage& image, bool after);
  PageRecord* ReplaceOne(PageRecord* target, const std::u16string& file, BookNode* node,
                         const std::u16string& bookName, const ScanValues& v, bool* stop);
  bool CutDocuments(const cv::Mat& src, const std::u16string& firstPath, bool multi, std::vector<std::u16string>* files,
                    bool animate);
  bool WriteJpeg(const cv::Mat& image, const std::u16string& path, int dpiX, int dpiY);
  int FileCaptureFiles(const std::vector<std::u16string>& files, BookNode* node, const std::u16string& bookName,
                       const ScanValues& v, int mode, PageRecord* reference, bool inBusyDialog);
  int FlattenDirect(const std::u16string& file, bool doublePage, bool flatOption);
  void OnFlattenEnd(const FlattenEnd& end);
  void EndCaptureGuards();
  void Tell(const std::u16string& message);
  void TellText(UiTextId title, UiTextId text);
  void Log(const std::string& line) const;
  // The store's language mode, for the notices; empty without a host.
  std::u16string LanguageMode() const;
  void OnGuiThread(std::function<void()> task);
  // Runs `task` on the GUI thread and waits for it (at once when called
  // there); the GUI thread must not be waiting for the caller.
  void OnGuiThreadAndWait(const std::function<void()>& task);
  void RebindAfterLoad(BookNode* node);
  // Page operations helpers.
  void EmptyListReset();
  void CloseEditButtons();
  void AfterSingleDelete(int position);
  void MovePageBy(int delta);
  void MovePageToEnd(bool top);
  bool RecognitionTypeTest(bool checkedOnly);
  bool ConfirmMixedOcrTypes();
  void ShowNoOcrTypeMessage();
  void RunExportJob(int job, bool checkedOnly);
  bool SaveEditedImage(const QImage& image, const std::u16string& path, const std::u16string& format);

  std::u16string m_strAppDir;
  controls::FListBox m_list;
  controls::FButton m_btn1003, m_btn1004, m_btnImportSettings, m_btnDeleteChecked, m_btnCheckAll,
      m_btn1008, m_btnExportSettings, m_btnExportAll, m_btnExportChecked, m_btn1012, m_btn1013,
      m_btnListView, m_btnThumbnailView, m_btn1016;
  std::vector<std::u16string> m_arrDeskewFiles;
  controls::FButton m_btnMoveTop, m_btnMoveUp, m_btnMoveDown, m_btnMoveBottom;
  controls::FCheckBox m_chkOrderAdjust;
  QFont m_font;
  bool m_bThumbnailView = true;
  bool m_bCheckAllMode = false;
  PageListHost* m_host = nullptr;
  CaptureIntakeHost* m_intake = nullptr;
  BookNode* m_pBookNode = nullptr;
  book::PageSelection* m_selection = nullptr;
  book::PageSelection::Subscription m_selectionChanges;
  // Set while the list itself writes a page or a book into the selection.
  bool m_bWritingPage = false;
  bool m_bBindingBook = false;
  int m_nCurrentPageId = -1;  // the panel's current page, in m_pBookNode
  int m_nDeskewCount = 0;
  bool m_bDeskewAnimation = true;
  int m_nDpiX = 0, m_nDpiY = 0;  // resolution of the capture being cut
  std::atomic<bool> m_bImporting{false};
  std::u16string m_strCaptionPrefix;
  static int s_nLastShownPageId;
};
