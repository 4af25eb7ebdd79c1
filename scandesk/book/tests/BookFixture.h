// The book panels on a fake of the roles they take (the tree's, the page
// list's and its intake's, the preview's, the camera's and the jobs'): a
// store opened on a private Config.xml with its books folder, the tree, the
// page list and the preview created on a plain parent window, the frame
// following the chosen node as the main window's does, and the frame calls
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CameraHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/JobsHost.h"
#include "roles/PageListHost.h"
#include "roles/PreviewHost.h"
#include "dialogbase/tests/FrameFixture.h"
#include "book/BookPanelActions.h"
#include "book/BookPanels.h"
#include "book/FrameForNode.h"
#include "book/PagePassActions.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PageSelection.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraSetting.h"
#include "config/CAppData.h"
#include "testsupport/TempDir.h"
#include "testsupport/Utf16.h"
#include "win/paths.h"
#include "win/strings.h"

// Plays every frame role at once around real tree, list and preview panels. Calls that matter to
// the book tests are stored or forwarded to the panels, and the others return null, zero or an
// empty rectangle. The test reads the public members afterwards, or sets them beforehand to steer
// an answer.
class FakeMainWindow : public PreviewHost,
                       public BookTreeHost,
                       public PageListHost,
                       public CaptureIntakeHost,
                       public CameraHost,
                       public JobsHost,
                       public BookPanelActions,
                       public PagePassActions {
 public:
  // The two action bases are constructed before the members, so tree, list and preview do not
  // exist yet when they are handed over. The base constructors may keep the references but must
  // not call through them.
  explicit FakeMainWindow(CAppData& data) : BookPanelActions(tree, list), PagePassActions(preview), data_(data) {
    // The main window's order: the frame leaves the old node, the panels
    // follow, the frame shows the new node.
    frameLeaves = book::FrameLeavesNode(selection, preview, *this);
    // The list, the tree and the preview share this one selection object, which is how a click in
    // the tree reaches the other two panels without the fake passing it on.
    list.SetSelection(&selection);
    tree.SetSelection(&selection);
    tree.SetHost(this);
    list.SetHosts(*this, *this);
    preview.ObserveSelection(selection);
    frameShows = book::FrameShowsNode(selection, preview, *this, *this);
    preview.SetHost(this);
    scanSettings.SetHost(this);
  }

  QWidget* Window() override { return &window; }
  CAppData& AppData() { return data_; }
  StoreBooks& Store() override { return data_; }
  AppSettings& Settings() override { return data_.Settings(); }
  const UiTextTable& UiTexts() override { return data_.UiTexts(); }
  std::u16string BooksFolder() override { return data_.GetOutputDir(); }
  bool IsPreviewMode() const override { return previewMode; }
  // The assignment inside the argument keeps the latest value while Record logs the call, so a
  // test can check either the final state or the sequence. The calls below that use Record with a
  // value work the same way.
  void HighlightColorMode(int code) override { Record("colour", colorMode = code); }
  void UpdateCorrectionButton(int type) override { Record("correction", correction = type); }
  void ShowEditButtons(bool show) override { Record("edit", editButtons = show); }
  void ShowSideButtons(bool show) override { Record("side", sideButtons = show); }
  void SetToolbarState(int state) override { Record("toolbar", toolbarState = state); }
  void ShowScanButtons(bool show) override { Record("scan", scanButtons = show); }
  void ShowCapturePanels(bool show) override { Record("capture", capturePanels = show); }
  void OnPrevPage() override { list.ShowPreviousPage(); }
  void OnNextPage() override { list.ShowNextPage(); }
  void SetSwitchButtonImages(bool shown) override { switchShown = shown; }
  void SetTreeWidth(int width) override { treeWidth = width; }
  // Logged without a value, then carried out on the preview, so its place among the other frame
  // calls can be checked as well as its effect.
  void FrameFirstPage() override {
    Record("first page framed");
    bookpanels::FrameFirstPage(preview);
  }
  // This and the bookpanels forwards below act on the fake's own preview or list, so a panel
  // asking the frame for something gets the real effect and not a canned answer.
  void ConfirmSaveViews() override { bookpanels::ConfirmSaveViews(preview); }
  void EmptyViews(bool single, bool left, bool right) override {
    bookpanels::EmptyViews(preview, single, left, right);
  }
  void ClearViewFrames() override { bookpanels::ClearViewFrames(preview); }
  bool ReleaseShownHalves() override { return bookpanels::ReleaseShownHalves(preview); }
  int FilePicture(const QImage& image, BookNode* node, const std::u16string& folder,
                  const std::u16string& bookName) override {
    return bookpanels::FilePicture(list, image, node, folder, bookName);
  }
  void RefreshPageList() override { bookpanels::RefreshPageList(list); }
  void SelectListItem(int index) override { bookpanels::SelectListItem(list, index); }
  void DisableExportButtons(bool disable) override { bookpanels::DisableExportButtons(list, disable); }
  void ShowHalves(const std::u16string& left, const std::u16string& right) override {
    bookpanels::ShowHalves(preview, left, right);
  }
  void ShowPageViews() override { bookpanels::ShowPageViews(preview); }
  int ActiveView(std::u16string* path) override { return bookpanels::ActiveView(preview, path); }
  void FrameSingleView() override { bookpanels::FrameSingleView(preview); }
  // Only the number of tool tips is kept; the widget and its text are dropped.
  void AddToolTip(QWidget*, const std::u16string&) override { ++toolTips; }
  int GetUiMode() const override { return uiMode; }
  void SetUiMode(int mode) override { uiMode = mode; }
  void SetHalfFocus(bool on) override { halfFocus = on; }
  void SetSideToolsShown(bool shown) override { sideTools = shown; }
  void EnterCaptureView() override { ++enterCapture; }
  void ExitCaptureView() override { ++exitCapture; }
  // True only when the preview has an active path and that file exists on disk. The path is held
  // as UTF-16 and must be converted, since the file check takes UTF-8.
  bool GetCurrentPagePath() const override {
    const std::u16string& path = preview.GetActiveImagePath();
    return !path.empty() && win::FileExists(win::Utf16ToUtf8(path));
  }
  // The view is noted before the outcome is decided, so a failed commit shows up in commits too.
  // With commitSucceeds false the view keeps its modified mark, as after a save that did not work;
  // on success the mark is cleared here.
  bool CommitPreviewEdit(int view) override {
    commits.push_back(view);
    if (!commitSucceeds) return false;
    preview.ClearViewModified(view);
    return true;
  }
  void OnShowSource(int view) override { shownSource.push_back(view); }
  void OnShowAttention() override { ++attention; }
  void SetManualFlatButtonImages() override {}
  void SetAdjustAfterFlatButtonImages() override {}
  const ScanOptions* ScanChoices() override { return &scanSettings; }
  LogWriter* Log() override { return nullptr; }
  void SetCameraButtonBusy(bool busy) override { busyCalls.push_back(busy); }
  void OnCameraSwitch(int target) override { cameraSwitches.push_back(target); }
  // The camera a test made, if any.
  QImage TakeCapture(WPARAM token) override { return camera ? camera->TakeCapture(token) : QImage(); }
  void EndCapture() override {
    if (camera) camera->EndCapture();
  }
  // Without a camera the model number is 0, and the camera calls around it do nothing or return an
  // empty value, so book tests need not create one.
  int CameraModelNumber() const override { return camera ? camera->GetCameraModel() : 0; }
  void SetSecondScreenBusy(bool busy) override {
    if (camera) camera->SetSecondScreenBusy(busy);
  }
  void SetCameraFocusAuto(bool on) override {
    if (camera) camera->SetFocusAuto(on);
  }
  QWidget* CameraView() override { return camera; }
  RECT CameraPictureRect() const override { return camera ? camera->DisplayRect() : RECT{}; }
  void WriteLog(const std::u16string& line) override {
    if (onLog) onLog(line);
  }
  // The deskew animation works for the fake, as for the main window.
  BatchHost* DeskewAnimationHost() override { return this; }
  // The busy dialog's jobs go to `busyJobs`; without it none runs.
  int RunBusyJob(const BusyJob& job) override { return busyJobs ? busyJobs(job) : -1; }
  // The rest of the frame: the book tests leave it alone.
  HWND AutoScanWindow() override { return nullptr; }
  // Null even when a test has set camera: that pointer serves only the calls above.
  CaptureCamera* CapturingCamera() override { return nullptr; }
  CaptureChoices* CaptureSettings() override { return nullptr; }
  void FollowCameraZoom(double) override {}
  void ShowCameraModelControls(bool, bool) override {}
  DockedTool* SidePanel(SideTool) override { return nullptr; }
  void ApplySaturationToPreview() override {}
  CaptureTools* CaptureToolbar() override { return nullptr; }
  HWND CaptureReceiver(int) override { return nullptr; }
  HWND MessageWindow() override { return nullptr; }
  RECT CalcCenterRect() const override { return {}; }
  RECT PageListRect() const override { return {}; }
  VxocrClient* OcrAddOn() override { return nullptr; }
  bool HasCheckedPages() override { return false; }
  bool ImageMergeFlag() const override { return false; }
  int MergeStep() const override { return 0; }
  void OnCropTool() override {}
  void OnCurveTool() override {}
  void OnPenTool() override {}
  void OnRotateTool() override {}
  void ShowToolControls(bool) override {}
  void SetImageMergeFlag(bool) override {}
  void SetMergeBusy(bool) override {}
  void ShowCaptureControls() override {}
  void LayoutPageListPanel() override {}
  void LayoutPreviewPanel() override {}
  void LayoutAutoScanPanel() override {}
  void ShowAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void ShowBatchPanel(bool) override {}
  void UpdateToolTipText(QWidget*, const std::u16string&) override {}
  void CloseSidePanels() override {}
  void ShowExportSettings() override {}
  void ShowImportSettings() override {}
  void ShowPagePreview() override {}

  // Creates the panels in the main window's order.
  void Start() {
    // The panels fill the 1200 pixels without a gap: the tree takes 0 to 270, the preview 270 to
    // 900 and the list 900 to 1200. Change one width and its neighbours must move too.
    window.resize(1200, 800);
    list.Create(&window);
    list.setGeometry(900, 0, 300, 800);
    list.show();
    tree.Create(&window);
    tree.setGeometry(0, 0, 270, 800);
    tree.show();
    preview.Create(&window);
    preview.setGeometry(270, 0, 630, 800);
    preview.show();
  }

  // Declared before the panels so that it is destroyed after them. A Qt parent deletes the
  // children it still has, and these children are members that must not be deleted that way.
  QWidget window;
  book::PageSelection selection;
  CDlg_FileList list;
  CDlg_tree tree;
  CDlg_ImgPreview preview;
  // Declared after the selection and the panels, so both subscriptions end before the objects
  // their callbacks use are destroyed.
  book::PageSelection::Subscription frameLeaves, frameShows;
  CDlg_CameraSetting scanSettings;
  // Borrowed: nothing here deletes it, so the test has to keep the camera alive for as long as the
  // fake may call it.
  CDlg_Camera* camera = nullptr;  // none unless a test makes one
  std::function<void(const std::u16string&)> onLog;
  std::function<int(const BusyJob&)> busyJobs;
  bool previewMode = true;
  int uiMode = 0, enterCapture = 0, exitCapture = 0, attention = 0;
  bool halfFocus = false, sideTools = false, commitSucceeds = true;
  std::vector<int> commits, shownSource, cameraSwitches;
  std::vector<bool> busyCalls;
  // The value -1 means that the frame was never told, which a test can tell apart from a reported
  // 0. The tree width starts at the 270 pixels that Start gives the tree.
  int colorMode = -1, correction = -1, toolbarState = -1, treeWidth = 270, toolTips = 0;
  bool editButtons = false, sideButtons = false, scanButtons = false, capturePanels = false, switchShown = true;
  // The frame's calls in order, as "edit 1", "toolbar 0", ..., and the
  // page list's book at each.
  std::vector<std::string> frameCalls;
  // Runs parallel to frameCalls: entry i is the book the list held when call i came in. This shows
  // whether a frame call happened before or after the list changed books.
  std::vector<const BookNode*> listBookAtCall;

 private:
  // Both vectors grow together here and nowhere else in this class, which keeps their indexes
  // matched. A test that clears one must clear the other.
  void Record(std::string call) {
    frameCalls.push_back(std::move(call));
    listBookAtCall.push_back(list.GetBookNode());
  }
  // A bool arrives as an int, so ShowEditButtons(true) is logged as "edit 1" and false as "edit
  // 0".
  void Record(const char* call, int value) { Record(std::string(call) + " " + std::to_string(value)); }

  // Not owned: the store must outlive the fake. BookTest ensures this by declaring data_ before
  // main_.
  CAppData& data_;
};

// Gives each test its own store under a temporary folder. The usual order is MakeFixtureBooks,
// then StartPanels, then Select; a test that starts the panels first has to refill the tree before
// it can select a fixture node.
class BookTest : public FrameTest {
 protected:
  // HOME is redirected before data_ is constructed, because home_ is declared first. Swapping the
  // two members would let the store be built with the real home folder in the environment.
  BookTest() : home_("HOME", dir_.path()) {
    // A first run: the default Config.xml, books under a private folder.
    data_.Open(Bin("Config.xml"));
    // Set after Open, which loads the settings, and before any node is made, so the folders of the
    // nodes land below the private directory.
    data_.Settings().OutputDir = U(Books());
    win::MakeDirectories(Books());
  }
  // The text source points into data_, which is destroyed right after this body. Clearing it here
  // keeps the global from outliving the store.
  ~BookTest() override { SetUiTextSource(nullptr); }

  std::string Books() const { return dir_ / "books"; }
  std::string BooksPath(const std::string& relative) const { return Books() + "/" + relative; }
  std::string ConfigXml() const { return testsupport::ReadFile(Bin("Config.xml")); }
  bool Has(const std::string& relative) const { return win::DirectoryExists(BooksPath(relative)); }

  // A store with Books > Cat > {Book A (pages p1, p2), Book B (no pages)}.
  void MakeFixtureBooks() {
    // The root is given no name and ends up as "Books", hence the doubled folder in full paths:
    // books/Books/Cat. The creation times differ in their last digit because the settings remember
    // the selected node by its time, so equal times could not be told apart.
    BookNode* root = data_.CreateNode(u"", kBookNodeRoot, nullptr, u"2024-01-01 10:00:00_000");
    BookNode* cat = data_.CreateNode(u"Cat", kBookNodeCategory, root, u"2024-01-01 10:00:00_001");
    bookA_ = data_.CreateNode(u"Book A", kBookNodeBook, cat, u"2024-01-01 10:00:00_002");
    bookB_ = data_.CreateNode(u"Book B", kBookNodeBook, cat, u"2024-01-01 10:00:00_003");
    for (const char* name : {"p1", "p2"}) {
      const std::string file = BooksPath(std::string("Books/Cat/Book A/Source/") + name + ".jpg");
      // The file holds just the four letters "jpeg" and is no decodable picture. It is enough for
      // tests about paths, renames and deletes.
      testsupport::WriteFile(file, "jpeg");
      // The current page count serves as the index, so each page is appended: p1 at 0 and p2 at 1.
      PageRecord* page = data_.AddPageRecord(U(file), bookA_, bookA_->pages.GetSize(), u"Book A", true,
                                             false, false, 0, 2, 0, 1);
      // The second character of the name tells the pages apart: p1 gets colour mode 2 and paper
      // type 0, p2 gets 3 and 2. Different values let a test see which page's settings were
      // applied.
      page->ColorMode = name[1] == '1' ? 2 : 3;
      page->ScanPaperType = name[1] == '1' ? 0 : 2;
    }
    // Writes Config.xml, so later comparisons of the file start from the full fixture. A failure
    // here leaves only this helper, not the calling test.
    ASSERT_TRUE(data_.SaveAll());
  }

  // The fake main window with its panels created.
  FakeMainWindow& StartPanels() {
    // A second call replaces the fake, so references returned earlier become invalid. The text
    // source is set before Start so that it is in place while the panels are being created.
    main_ = std::make_unique<FakeMainWindow>(data_);
    SetUiTextSource(&main_->AppData());
    main_->Start();
    return *main_;
  }

  // Walks the whole tree and compares node pointers, not names. The result is null for a node
  // without an item, which tests use to prove that a node has left the tree.
  QTreeWidgetItem* ItemOf(const BookNode* node) {
    for (QTreeWidgetItemIterator it(&main_->tree.Tree()); *it; ++it)
      if (CDlg_tree::NodeOf(*it) == node) return *it;
    return nullptr;
  }
  // The node must already have an item; otherwise ItemOf's null is handed on to SelectItem.
  void Select(const BookNode* node) { main_->tree.SelectItem(ItemOf(node)); }

  testsupport::ScopedEnv home_;
  CAppData data_;
  std::unique_ptr<FakeMainWindow> main_;
  // Both pointers are borrowed from the store and stay null until MakeFixtureBooks has run.
  BookNode* bookA_ = nullptr;
  BookNode* bookB_ = nullptr;
};
