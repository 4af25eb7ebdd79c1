// A host for the jobs without windows: a book store in a temporary folder,
// scripted dialog answers and preview operations that write marker files.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/AppSettings.h"
#include "config/BookModel.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "jobs/JobHost.h"
#include "testsupport/TempDir.h"
#include "testsupport/Utf16.h"
#include "win/strings.h"

// A solid image file of the size; 72 dpi, so a pixel is a PDF point.
inline void MakeImage(const std::string& path, int w, int h, QColor color, const char* format = nullptr) {
  // QImage::save does not create folders, so the parent is made first; the Source and Processed
  // folders of the fake book come into being this way.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  // 2835 dots a metre times 0.0254 metres an inch gives 72.009 dots an inch, the nearest whole
  // value to 72 dpi.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  // With a null format Qt picks the file type from the suffix of the path; a name such as "JPEG"
  // settles it whatever the suffix is.
  image.save(QString::fromStdString(path), format);
}

// Steering and observing both go through public fields. A test fills the scripted results before
// the job runs, the overrides hand them out and note their arguments in the vectors, and the test
// reads those vectors and counters afterwards. Nothing resets them between two jobs on the same
// host, so counts add up unless the test clears them.
class FakeJobHost : public JobHost {
 public:
  FakeJobHost() {
    app.Settings().OutputDir = U(dir / "books");
    app.Model().root = std::make_unique<BookNode>(nullptr, kBookNodeRoot, u"Books", u"t0");
    // The names "Books" and "Book1" are spelled out again as folders in BookFolder(), Half() and
    // SelectedNodeDir(); change them together, or the files the tests write and the paths the jobs
    // build drift apart.
    book = new BookNode(app.Model().root.get(), kBookNodeBook, u"Book1", u"t1");
    app.Model().root->children.Add(book);
    selected = book;
    // The status texts as the English language file has them.
    const std::pair<UiTextId, const char16_t*> texts[] = {
        {UiTextId::WaittingDlg_Waitting, u"Waitting..."}, {UiTextId::WaittingDlg_Success, u"Success"},
        {UiTextId::WaittingDlg_Fail, u"Fail"},            {UiTextId::WaittingDlg_Cancel, u"Cancel"},
        {UiTextId::WaittingDlg_Exit, u"Exit"}};
    // The tests compare ProgressText() with these strings letter by letter.
    for (const auto& [id, text] : texts) app.UiTexts().Set(id, text);
  }

  // Adds page n (from 1) as "Page000n.jpg" with its Source image and, when
  // halves, its two Processed halves.
  PageRecord* AddPage(int width, bool halves, bool checked = true) {
    auto* page = new PageRecord;
    // Counted before the page is added, so the first page gets id 1 and the base name "Page0001".
    const int n = book->pages.GetSize() + 1;
    page->id = n;
    page->baseName = U("Page000" + std::to_string(n));
    page->filePath = BookFolder() + page->baseName + u".jpg";
    page->isChecked = checked;
    book->pages.Add(page);
    // The colour depends on n, so the pages differ in content and a mixed-up copy shows. 10 * n
    // stays a valid colour value up to n = 25.
    MakeImage(U8(page->filePath), width, 100, QColor(10 * n, 80, 120), "JPEG");
    if (halves) {
      MakeImage(U8(Half(page, true)), width / 2, 100, QColor(200, 10 * n, 0), "JPEG");
      // The right half is ten pixels wider than the left: a width of 200 gives halves of 100 and
      // 110 pixels.
      MakeImage(U8(Half(page, false)), width / 2 + 10, 100, QColor(0, 10 * n, 200), "JPEG");
    }
    return page;
  }
  // Fixed to the book made in the constructor: it follows neither a later change of book->name nor
  // of selected.
  std::u16string BookFolder() const { return U(dir / "books/Books/Book1/Source/"); }
  std::u16string Half(const PageRecord* p, bool left) const {
    return U(dir / "books/Books/Book1/Processed/") + p->baseName + (left ? u"_left.jpg" : u"_right.jpg");
  }

  // --- JobHost ---
  CAppData& AppData() { return app; }
  StoreBooks& Store() override { return app; }
  AppSettings& Settings() override { return app.Settings(); }
  const UiTextTable& UiTexts() override { return app.UiTexts(); }
  std::u16string BooksFolder() override { return app.GetOutputDir(); }
  bool SaveAll() override {
    // Counted even when saveResult makes the save fail, so saves tells how often a job tried.
    ++saves;
    return saveResult;
  }
  BookNode* SelectedNode() override { return selected; }
  std::u16string SelectedNodeSourceDir() override { return BookFolder(); }
  std::u16string SelectedItemText() override { return u"Book1"; }
  int AppendFile(const std::u16string& path, BookNode*, const std::u16string&, const std::u16string&,
                 int kind) override {
    // Noted before the refusal is looked up, so a refused file is in appended too.
    appended.push_back(path);
    return refuse.count(path) ? 1 : 0;
  }
  void RefreshPageList() override { ++refreshes; }
  void ResetCurrentPageId() override {}
  PageRecord* CurrentPage() override { return current; }
  int AutoFlatCurrentPage(BYTE, BYTE, BYTE, BYTE, BYTE) override { return flattenResult; }
  int AutoCurveDots(BYTE) override {
    // An exception from here passes through the job that called it, which lets a test see how the
    // job ends when its work throws.
    if (throwInCurveDots) throwInCurveDots();
    return flattenResult;
  }
  int ReflattenCurrentPage(BYTE, BYTE, BYTE) override { return flattenResult; }
  int FlattenPreviewFiles(const std::u16string&, const std::u16string&, const std::u16string&, BYTE, int, BYTE,
                          BYTE, BYTE, BYTE) override {
    return flattenResult;
  }
  int FlattenPageLogged(const std::u16string& s, const std::u16string& l, const std::u16string& r, int, BYTE,
                        BYTE, BYTE, BYTE, BYTE) override {
    // Noted before the scripted failure, so flattened lists the pages tried, not the pages that
    // succeeded.
    flattened.push_back(s);
    // Leaves before either half is written, so after a failure whatever is on disk is the job's
    // own doing.
    if (failFlatten.count(s)) return -1;
    MakeImage(U8(l), 40, 50, Qt::red, "JPEG");
    MakeImage(U8(r), 40, 50, Qt::green, "JPEG");
    return 0;
  }
  int ChangeCurrentPageColorMode(int) override { return flattenResult; }
  int ChangePageColorMode(PageRecord* page, int code) override {
    // The hook runs before the mode is set: a cancel requested in it still leaves this page with
    // the new mode.
    onPage(page);
    page->ColorMode = code;
    return 0;
  }
  void ApplyFilterToPage(PageRecord* page, int) override { onPage(page); }
  void CropPageMargins(PageRecord* page, int, int, int, int, int) override { onPage(page); }
  void ApplySaturationContrastSharpenToPage(PageRecord* page, int, int, int) override { onPage(page); }
  void PreparePageSplitPaths(PageRecord* page) override { onPage(page); }
  int ApplyColorModeToFile(const std::u16string& path, int) override {
    coloured.push_back(path);
    return 0;
  }
  bool SaveThumbnail(const std::u16string& path, int) override {
    thumbnails.push_back(path);
    return true;
  }
  int PreviewActiveView(std::u16string* path) override {
    *path = previewPath;
    return previewMode;
  }
  void SetPreviewHalves(const std::u16string&, const std::u16string&) override {}
  void ShowViews() override {}
  void SetFocusAuto(bool on) override { focus.push_back(on); }
  int CameraModelIndex() override { return 1; }
  int MessageBox(const std::u16string& title, const std::u16string& text, bool) override {
    asked.push_back(text);
    // With no answer scripted the question is confirmed, so a test needs answers only to refuse or
    // to vary the replies; they are used up in order.
    if (answers.empty()) return IDOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<std::u16string> ChooseFolder(const std::u16string&) override { return folder; }
  std::vector<std::u16string> ChooseImageFiles(const std::u16string&) override { return files; }
  std::optional<std::u16string> ChooseSaveFile(const std::u16string& filter, const std::u16string&,
                                               const std::u16string& proposed) override {
    saveFilters.push_back(filter);
    proposedNames.push_back(proposed);
    return saveAs;
  }
  std::u16string SelectedNodeDir() override { return U(dir / "books/Books/Book1"); }
  void SelectPageInList(int index) override { selectedRows.push_back(index); }
  int RunExportPart() override { return IDOK; }
  int RunExportNode(std::vector<BookNode*>* chosen, std::vector<BookNode*>* flagged) override {
    // Stands for the folder chosen in the export dialog; without one the setting keeps its value.
    // Both lists name the fake book, whatever is selected.
    if (folder) app.Settings().ExportDirectory = *folder;
    *chosen = {book};
    *flagged = {book};
    return IDOK;
  }
  void OpenWithShell(const std::u16string& path) override { opened.push_back(path); }
  void Log(const std::u16string&) override {}

  // Declared before app because members are built in this order and destroyed in reverse: the
  // folder exists before the constructor body uses it and outlives app.
  testsupport::TempDir dir;
  CAppData app;
  BookNode* book = nullptr;
  BookNode* selected = nullptr;
  int flattenResult = 0;
  std::function<void()> throwInCurveDots;  // what job 7 meets, when set
  bool saveResult = true;
  int saves = 0, refreshes = 0;
  // Looked up with count(), so only the key matters: an entry with the value 0 refuses the file as
  // well. failFlatten works the same way, and its keys must equal the source path the job passes.
  std::map<std::u16string, int> refuse;
  std::map<std::u16string, int> failFlatten;
  std::vector<std::u16string> appended, flattened, coloured, thumbnails, asked, opened, files;
  std::vector<bool> focus;
  std::deque<int> answers;
  // Empty stands for a cancelled folder dialog, as an empty saveAs does for the save dialog.
  std::optional<std::u16string> folder;
  PageRecord* current = nullptr;
  int previewMode = -1;
  std::u16string previewPath;
  std::optional<std::u16string> saveAs;
  std::vector<std::u16string> saveFilters, proposedNames;
  std::vector<int> selectedRows;
  // A do-nothing default, because calling an empty std::function throws and the overrides call the
  // hook without testing it.
  std::function<void(PageRecord*)> onPage = [](PageRecord*) {};
};
