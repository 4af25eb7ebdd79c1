// The settings dialogs on a fake of the roles they and the panels take: a store opened on a private
// Config.xml with its books folder, the tree, the page list and the
// preview created on a plain parent window, the program's language files,
// and every call the dialogs make into the main window recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogbase/tests/FrameFixture.h"
#include "book/BookPanelActions.h"
#include "book/PagePassActions.h"
#include "book/BookPanels.h"
#include "book/FrameForNode.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PageSelection.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraSetting.h"
#include "config/CAppData.h"
#include "settings/BooksFolder.h"
#include "testsupport/TempDir.h"
#include "testsupport/Utf16.h"
#include "win/paths.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CameraHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/CaptureToolbarHost.h"
#include "roles/PageListHost.h"
#include "roles/SettingsHost.h"
#include "win/strings.h"

// Stands in for the frame around the settings dialogs, with real panels and a real store behind
// it, so that a test can open a dialog, click in it and then look at settings, saved XML, panels
// and recorded calls. StartMain builds the fake over the fixture's store, makes that store the
// source of the UI texts and then creates the panels; dialogs built afterwards reach settings and
// texts through the fake. Some overrides work on the store or panels, some record their call, and
// the rest do nothing or return a fixed value. The store must outlive the fake, which holds it by
// reference.
class FakeMainWindow : public SettingsHost,
                       public BookTreeHost,
                       public PageListHost,
                       public CaptureIntakeHost,
                       public CameraHost,
                       public CaptureToolbarHost,
                       public BookPanelActions,
                       public PagePassActions {
 public:
  // Base classes are constructed before members, so the panel references passed up here may be
  // kept by the bases but not used until construction is over.
  explicit FakeMainWindow(CAppData& data) : BookPanelActions(tree, list), PagePassActions(preview), data_(data) {
    frameLeaves = book::FrameLeavesNode(selection, preview, *this);
    list.SetSelection(&selection);
    tree.SetSelection(&selection);
    tree.SetHost(this);
    list.SetHosts(*this, *this);
    frameShows = book::FrameShowsNode(selection, preview, *this, *this);
    camera.SetHost(this);
  }

  QWidget* Window() override { return &window; }
  CAppData& AppData() { return data_; }
  StoreBooks& Store() override { return data_; }
  AppSettings& Settings() override { return data_.Settings(); }
  const UiTextTable& UiTexts() override { return data_.UiTexts(); }
  std::u16string BooksFolder() override { return data_.GetOutputDir(); }
  bool IsPreviewMode() const override { return previewMode; }

  CameraControls* Camera() override { return &camera; }
  CaptureCamera* CapturingCamera() override { return &camera; }
  QImage TakeCapture(WPARAM token) override { return camera.TakeCapture(token); }
  void EndCapture() override { camera.EndCapture(); }
  int CameraModelNumber() const override { return camera.GetCameraModel(); }
  void SetSecondScreenBusy(bool busy) override { camera.SetSecondScreenBusy(busy); }
  // The text carries the colour mode held at the moment of the call, so a test can tell whether
  // the dialog stored its choice before asking for the refresh or after it.
  void LoadScanSettings() override { calls.push_back("LoadScanSettings ClrMode=" + U8(data_.Settings().ClrMode)); }
  void LoadFlatOptions() override { calls.push_back("LoadFlatOptions"); }
  void ImportFiles() override {
    calls.push_back("ImportFiles ClrMode=" + U8(data_.Settings().ClrMode) +
                    " DeskewCrop=" + U8(data_.Settings().DeskewCrop));
  }
  int UiMode() const override { return uiMode; }
  // Besides recording, this reopens the same store object from the path it already has, so
  // references to the store stay valid across the call.
  void LoadConfig() override {
    calls.push_back("LoadConfig");
    data_.Open(data_.ConfigPath());
  }
  // Reads the caption from the texts loaded at this moment; after a language change the title
  // shows the new language only if the texts were loaded before this call.
  void ApplyTitleTexts() override {
    calls.push_back("ApplyTitleTexts");
    title = data_.UiTexts()[UiTextId::Setting_Caption];
  }
  void InitToolTips(bool updating) override { calls.push_back(updating ? "InitToolTips(true)" : "InitToolTips"); }
  void UpdatePanelTexts() override {
    calls.push_back("UpdatePanelTexts");
    tree.SetRootItemText();
  }
  void SetPageNamePrefix(const std::u16string& prefix) override { list.List().SetNamePrefix(prefix); }
  void ReleaseBookTree() override { bookpanels::ReleaseBookTree(tree, list, preview); }
  void ReloadBookTree() override { bookpanels::ReloadBookTree(tree); }
  // Resets the mode as well as recording, so a test that sets uiMode to 1 first can see from the 0
  // that the call came.
  void OnBack() override {
    calls.push_back("OnBack");
    uiMode = 0;
  }
  void SetFirstUse(bool on) override { firstUse = on; }
  // The rest of the frame: the settings dialogs leave it alone.
  BatchHost* DeskewAnimationHost() override { return nullptr; }
  HWND AutoScanWindow() override { return nullptr; }
  const ScanOptions* ScanChoices() override { return nullptr; }
  CaptureChoices* CaptureSettings() override { return nullptr; }
  CaptureTools* CaptureToolbar() override { return nullptr; }
  void FollowCameraZoom(double) override {}
  void ShowCameraModelControls(bool, bool) override {}
  HWND CaptureReceiver(int) override { return nullptr; }
  HWND MessageWindow() override { return nullptr; }
  bool HasCheckedPages() override { return false; }
  bool ImageMergeFlag() const override { return false; }
  bool DeskewAndCropFile(const std::u16string&) override { return false; }
  // Returns -1 without running the job, so a test must not wait for effects of the job itself.
  int RunBusyJob(const BusyJob&) override { return -1; }
  // Independent of UiMode(): this stays 0 even while a test has set uiMode to 1.
  int GetUiMode() const override { return 0; }
  int MergeStep() const override { return 0; }
  void LayoutPageListPanel() override {}
  void LayoutPreviewPanel() override {}
  void SetSwitchButtonImages(bool) override {}
  void SetTreeWidth(int) override {}
  // Unlike the empty overrides around it, this one acts on the real preview panel, as do the other
  // overrides that forward to bookpanels.
  void FrameFirstPage() override { bookpanels::FrameFirstPage(preview); }
  void ConfirmSaveViews() override { bookpanels::ConfirmSaveViews(preview); }
  void EmptyViews(bool single, bool left, bool right) override {
    bookpanels::EmptyViews(preview, single, left, right);
  }
  void ClearViewFrames() override { bookpanels::ClearViewFrames(preview); }
  void SetCameraButtonBusy(bool) override {}
  void LayoutAutoScanPanel() override {}
  void ShowAutoScanPanel() override {}
  void LayoutCameraScale() override {}
  void SetUiMode(int) override {}
  void WriteLog(const std::u16string&) override {}
  void OnCameraSwitch(int) override {}
  void OnShowAttention() override {}
  void AddToolTip(QWidget*, const std::u16string&) override {}
  void HighlightColorMode(int) override {}
  void OnToggleEditMode() override {}
  void EmptyPageViews() override {}
  void ReturnToCurrentPage() override {}
  void OpenFlatPreview(const std::u16string&, const std::u16string&, const std::u16string&) override {}
  void OpenImageMerge(const std::u16string&, const std::u16string&) override {}
  void SetMergeCaptureCount(int) override {}
  void SetRecordToggle(bool) override {}
  void UpdateCorrectionButton(int) override {}
  void UpdateToolTipText(QWidget*, const std::u16string&) override {}
  void SetToolbarState(int) override {}
  void ShowCapturePanels(bool) override {}
  void ShowEditButtons(bool) override {}
  void ShowScanButtons(bool) override {}
  void ShowSideButtons(bool) override {}
  void CloseSidePanels() override {}
  void ShowExportSettings() override {}
  void ShowImportSettings() override {}
  void ShowPagePreview() override {}

  // Creates the panels, which the constructor has only wired together. They fill the 1200 pixel
  // width without overlap: tree 0 to 270, preview 270 to 900, list 900 to 1200.
  void Start() {
    window.resize(1200, 800);
    list.Create(&window);
    list.setGeometry(900, 0, 300, 800);
    tree.Create(&window);
    tree.setGeometry(0, 0, 270, 800);
    preview.Create(&window);
    preview.setGeometry(270, 0, 630, 800);
    camera.Create(&window);
  }

  // Declared before the panels so that it is destroyed after them. The panels are members, not
  // heap objects, and a Qt parent destroyed first would try to delete them as its children.
  QWidget window;
  book::PageSelection selection;
  CDlg_FileList list;
  CDlg_tree tree;
  CDlg_ImgPreview preview;
  // Declared after the selection and the preview, so both subscriptions are gone before the
  // objects they were made with are destroyed.
  book::PageSelection::Subscription frameLeaves, frameShows;
  CDlg_Camera camera;
  bool previewMode = true;
  int uiMode = 0;
  bool firstUse = true;
  std::u16string title;
  // Recorded calls in the order they came. Tests compare the whole list, so they clear it first
  // when earlier calls would get in the way.
  std::vector<std::string> calls;

 private:
  CAppData& data_;
};

class DialogTest : public FrameTest {
 protected:
  DialogTest() : home_("HOME", dir_.path()) {
    // The program's two language files in the program folder.
    win::MakeDirectories(Bin("Resource/Language"));
    // copy_file does not create folders and fails if the target exists, so the folder is made
    // first and must not hold these files yet.
    for (const auto& entry : std::filesystem::directory_iterator(VELLOX_LANGUAGE_DIR))
      std::filesystem::copy_file(entry.path(), Bin("Resource/Language/" + entry.path().filename().string()));
    data_.Open(Bin("Config.xml"));
    // The path ends with a slash, the form the folder tests expect back from GetOutputDir. It is
    // set in memory here; a test that needs it on disk calls SaveAll.
    data_.Settings().OutputDir = U(Books() + "/");
    win::MakeDirectories(Books());
  }
  // Clears the hooks before the members go, since the body of a destructor runs first. Otherwise
  // the text source would still point at data_ after its destruction, and a chooser from one test
  // would reach the next.
  ~DialogTest() override {
    SetUiTextSource(nullptr);
    booksfolder::SetFolderChooser(nullptr);
  }

  std::string Books() const { return dir_ / "books"; }
  // Reads the file on disk, so it shows what has been saved and not what has merely changed in
  // memory.
  std::string ConfigXml() const { return testsupport::ReadFile(Bin("Config.xml")); }

  FakeMainWindow& StartMain() {
    main_ = std::make_unique<FakeMainWindow>(data_);
    // Set before Start so that the panels already have a text source while they are being created.
    SetUiTextSource(&main_->AppData());
    main_->Start();
    return *main_;
  }

  // A store with Books > Cat > Book (one page), saved.
  BookNode* MakeBook() {
    // Fills the store only; a test that needs the book in the tree panel must call
    // FillFromBookStore afterwards. The page file holds the four letters "jpeg", so it exists on
    // disk but cannot be decoded as an image.
    BookNode* root = data_.CreateNode(u"", kBookNodeRoot, nullptr, u"2024-01-01 10:00:00_000");
    BookNode* cat = data_.CreateNode(u"Cat", kBookNodeCategory, root, u"2024-01-01 10:00:00_001");
    BookNode* book = data_.CreateNode(u"Book", kBookNodeBook, cat, u"2024-01-01 10:00:00_002");
    const std::string file = Books() + "/Books/Cat/Book/Source/p1.jpg";
    testsupport::WriteFile(file, "jpeg");
    data_.AddPageRecord(U(file), book, 0, u"Book", true, false, false, 0, 2, 0, 1);
    EXPECT_TRUE(data_.SaveAll());
    return book;
  }

  // The next folder choices, in order; an empty text cancels.
  void ChooseFolders(std::vector<std::u16string> folders) {
    // Held by shared pointer so that copies of the chooser take from one queue. With {"/a", ""}
    // the first call returns /a, the second cancels, and later calls cancel too because the queue
    // is empty.
    auto queue = std::make_shared<std::vector<std::u16string>>(std::move(folders));
    booksfolder::SetFolderChooser([queue](QWidget*) -> std::optional<std::u16string> {
      if (queue->empty()) return std::nullopt;
      std::u16string next = queue->front();
      queue->erase(queue->begin());
      if (next.empty()) return std::nullopt;
      return next;
    });
  }

  // First of the members, so HOME already points into the temporary folder when the store is
  // constructed.
  testsupport::ScopedEnv home_;
  CAppData data_;
  // Last of the members, so the fake and its panels are destroyed while data_ still exists.
  std::unique_ptr<FakeMainWindow> main_;
};
