/*
 * Carries a job's requests from its worker thread to the main window's panels by two routes. Calls
 * about the selection, the page list, the camera and dialogs are wrapped in a lambda for
 * gui_.RunOnGuiThread, which blocks the worker until the lambda is done; store access, image
 * operations and logging go straight through on the caller's thread. The save dialog helpers read
 * one filter string twice, as Qt's filter text and as lists of extensions, and rely on both having
 * the same order of types. They settle the extension before Qt accepts the name, and the path
 * handed to the job follows the same rule.
 */
#include "jobs/PanelJobHost.h"

#include <QFileDialog>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "config/BookModel.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/CPathDialog.h"
#include "jobs/CDlg_ExportNode.h"
#include "jobs/CDlg_ExportPart.h"
#include "jobs/GuiThreadRunner.h"
#include "book/CDlg_FileList.h"
#include "roles/JobsHost.h"
#include "roles/SelectedBook.h"
#include "win/shell.h"
#include "win/strings.h"

namespace fs = std::filesystem;

// Both references are kept, not copied, so the runner and the panels must outlive this host.
PanelJobHost::PanelJobHost(GuiThreadRunner& gui, JobsHost& panels) : gui_(gui), panels_(panels) {}

// These four getters do not switch threads. The first three return references to the panels' live
// objects, so a job works on the same store and settings as the window.
StoreBooks& PanelJobHost::Store() { return Panels().Store(); }
AppSettings& PanelJobHost::Settings() { return Panels().Settings(); }
const UiTextTable& PanelJobHost::UiTexts() { return Panels().UiTexts(); }
std::u16string PanelJobHost::BooksFolder() { return Panels().BooksFolder(); }

bool PanelJobHost::SaveAll() {
  // The pattern of the calls below: a local holds the failure value, the lambda overwrites it by
  // reference, and the blocking call makes that reference valid for as long as it is used. If the
  // lambda did not run, the caller would see a failed save.
  bool ok = false;
  gui_.RunOnGuiThread([&] { ok = Panels().Store().SaveAll(); });
  return ok;
}

// Only the lookup runs on the GUI thread. The job gets the node's pointer and reads its fields
// later on its own thread, so it must expect null when nothing is selected.
BookNode* PanelJobHost::SelectedNode() {
  BookNode* node = nullptr;
  gui_.RunOnGuiThread([&] { node = Panels().GetSelectedNode(); });
  return node;
}

std::u16string PanelJobHost::SelectedNodeSourceDir() {
  std::u16string dir;
  gui_.RunOnGuiThread([&] { dir = Panels().GetSelectedNodeSourceDir(); });
  return dir;
}

std::u16string PanelJobHost::SelectedItemText() {
  std::u16string text;
  gui_.RunOnGuiThread([&] { text = Panels().GetSelectedItemText(); });
  return text;
}

// The page list files the picture itself on this worker, its flatten
// included (no second busy dialog); its model and widget steps go to the
// GUI thread. Both imports file as captures do, whatever their kind.
int PanelJobHost::AppendFile(const std::u16string& imagePath, BookNode* node, const std::u16string& sourceDir,
                             const std::u16string& itemText, int importKind) {
  (void)importKind;
  // QImage needs no GUI thread, so the file is decoded here. An unreadable or missing file gives a
  // null image and ends the import of this file with -1, before the page list is touched.
  const QImage image(QString::fromStdU16String(imagePath));
  if (image.isNull()) return -1;
  // Whatever nonzero code filing returns becomes -1, so callers have just two results to tell
  // apart.
  return Panels().FilePicture(image, node, sourceDir, itemText) == 0 ? 0 : -1;
}

void PanelJobHost::RefreshPageList() {
  gui_.RunOnGuiThread([&] { Panels().RefreshPageList(); });
}

void PanelJobHost::ResetCurrentPageId() { CDlg_FileList::ResetCurrentPageId(); }

PageRecord* PanelJobHost::CurrentPage() {
  PageRecord* page = nullptr;
  gui_.RunOnGuiThread([&] { page = Panels().GetCurrentPage(); });
  return page;
}

// The byte values pass through in the order given. All have the same type, so the compiler cannot
// notice two swapped ones; the order is settled where the job is dispatched.
int PanelJobHost::AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  return Panels().AutoFlatCurrentPage(a, b, c, d, e);
}
int PanelJobHost::AutoCurveDots(BYTE spread) { return Panels().AutoCurveDots(spread); }
int PanelJobHost::ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) { return Panels().ReflattenCurrentPage(a, b, c); }
int PanelJobHost::FlattenPreviewFiles(const std::u16string& source, const std::u16string& left,
                                      const std::u16string& right, BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32,
                                      BYTE p36) {
  return Panels().FlattenPreviewFiles(source, left, right, p16, p20, p24, p28, p32, p36);
}
int PanelJobHost::FlattenPageLogged(const std::u16string& source, const std::u16string& left,
                                    const std::u16string& right, int format, BYTE a, BYTE b, BYTE c, BYTE d,
                                    BYTE e) {
  return Panels().FlattenPageLogged(source, left, right, format, a, b, c, d, e);
}
int PanelJobHost::ChangeCurrentPageColorMode(int code) { return Panels().ChangeCurrentPageColorMode(code); }
int PanelJobHost::ChangePageColorMode(PageRecord* page, int code) {
  return Panels().ChangePageColorMode(page, code);
}
void PanelJobHost::ApplyFilterToPage(PageRecord* page, int filter) { Panels().ApplyFilterToPage(page, filter); }
void PanelJobHost::CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) {
  Panels().CropPageMargins(page, kind, left, right, top, bottom);
}
void PanelJobHost::ApplySaturationContrastSharpenToPage(PageRecord* page, int s, int c, int sharpen) {
  Panels().ApplySaturationContrastSharpenToPage(page, s, c, sharpen);
}
void PanelJobHost::PreparePageSplitPaths(PageRecord* page) { Panels().PreparePageSplitPaths(page); }
int PanelJobHost::ApplyColorModeToFile(const std::u16string& path, int code) {
  return Panels().ApplyColorPass(path, std::u16string(), code);
}
bool PanelJobHost::SaveThumbnail(const std::u16string& path, int code) { return Panels().SaveThumbnail(path, code); }

void PanelJobHost::SetPreviewHalves(const std::u16string& left, const std::u16string& right) {
  gui_.RunOnGuiThread([&] { Panels().ShowHalves(left, right); });
}

void PanelJobHost::ShowViews() {
  gui_.RunOnGuiThread([&] { Panels().ShowPageViews(); });
}

void PanelJobHost::SetFocusAuto(bool on) {
  gui_.RunOnGuiThread([&] { Panels().SetCameraFocusAuto(on); });
}

int PanelJobHost::CameraModelIndex() {
  int model = 0;
  gui_.RunOnGuiThread([&] { model = Panels().CameraModelNumber(); });
  return model;
}

int PanelJobHost::MessageBox(const std::u16string& title, const std::u16string& text, bool twoButtons) {
  // Starting from IDCANCEL means that a question that was never answered counts as a refusal.
  int answer = IDCANCEL;
  gui_.RunOnGuiThread([&] {
    answer = dialogs::ShowMessage(nullptr, title, text, twoButtons, false);
  });
  return answer;
}

std::optional<std::u16string> PanelJobHost::ChooseFolder(const std::u16string& title) {
  std::optional<std::u16string> chosen;
  gui_.RunOnGuiThread([&] {
    controls::CPathDialog dialog(gui_.DialogParent(), nullptr, title, BooksFolder(), 9);
    // Any result but 1 leaves the optional empty, which is how a job tells a cancelled dialog from
    // a chosen folder.
    if (dialog.DoModal() == 1) chosen = dialog.GetPathName();
  });
  return chosen;
}

namespace {

// "Name|patterns|Name|patterns||" as Qt's "Name (patterns);;Name (patterns)".
QString QtFilter(const std::u16string& filter) {
  // Splitting "Word|*.doc;*.docx||" gives "Word", "*.doc;*.docx" and two empty parts. The loop
  // takes parts in pairs, stops at the empty name, and yields "Word (*.doc *.docx)".
  QStringList parts = QString::fromStdU16String(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    // Text from the first bracket on is cut from the name, since Qt takes the patterns from the
    // brackets and the name may already carry a pair of its own.
    filters << parts[i].section('(', 0, 0) + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
  }
  return filters.join(";;");
}

// The extensions of each type of "Name|patterns|...||", lower case.
std::vector<QStringList> FilterExtensions(const std::u16string& filter) {
  // Walks the pairs exactly as QtFilter does, stopping at the same empty name, so that position n
  // here is entry n in the dialog's filter list.
  const QStringList parts = QString::fromStdU16String(filter).split('|');
  std::vector<QStringList> types;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QStringList extensions;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts))
      if (pattern.startsWith("*.") && pattern.size() > 2) extensions << pattern.mid(2).toLower();
    // A type without a usable "*.ext" pattern still gets its empty list; leaving it out would
    // shift the positions of the types after it.
    types.push_back(extensions);
  }
  return types;
}

// The save dialog that puts the chosen type's extension on the name before
// it accepts, so that the overwrite question asks about the file written.
class TypedSaveDialog : public QFileDialog {
 public:
  explicit TypedSaveDialog(std::u16string filter) : QFileDialog(nullptr), filter_(std::move(filter)) {}
  std::u16string Answer() const {
    const QStringList files = selectedFiles();
    // The chosen type is passed as its position in the list. If Qt reports a filter that is not in
    // the list, indexOf gives -1 and SavePathOfType falls back to the first type.
    return files.isEmpty() ? std::u16string()
                           : SavePathOfType(files.front().toStdU16String(), filter_, nameFilters().indexOf(selectedNameFilter()));
  }
  void accept() override {
    // The corrected name is put back into the dialog only if it differs. With no file selected the
    // answer is empty, and the base class decides what to do.
    const std::u16string answer = Answer();
    if (!answer.empty() && QString::fromStdU16String(answer) != selectedFiles().front())
      selectFile(QString::fromStdU16String(answer));
    QFileDialog::accept();
  }

 private:
  std::u16string filter_;
};

}  // namespace

// Example with the types docx and pdf and `chosen` 1: "/a/scan.v2" becomes "/a/scan.pdf", because
// v2 is not offered, while "/a/scan.docx" stays as it is although pdf was chosen.
std::u16string SavePathOfType(const std::u16string& path, const std::u16string& filter, int chosen) {
  const std::vector<QStringList> types = FilterExtensions(filter);
  if (types.empty()) return path;
  const QString file = QString::fromStdU16String(path);
  // Both kinds of slash count, so a dot in a folder name is not taken for the start of an
  // extension.
  const int slash = std::max(file.lastIndexOf('/'), file.lastIndexOf('\\'));
  const int dot = file.lastIndexOf('.');
  // The dot must have at least one character between it and the slash. In "/a/.cfg" the slash is
  // at 2 and the dot at 3, so the name has no extension and ".cfg" stays part of the stem.
  const bool hasExtension = dot > slash + 1;
  const QString typed = hasExtension ? file.mid(dot + 1).toLower() : QString();
  for (const QStringList& type : types)
    if (!typed.isEmpty() && type.contains(typed)) return path;
  // A position outside the list, such as -1, selects the first type.
  const QStringList& wanted = types[static_cast<size_t>(chosen >= 0 && chosen < static_cast<int>(types.size()) ? chosen : 0)];
  if (wanted.isEmpty()) return path;
  QString stem = hasExtension ? file.left(dot) : file;
  // Avoids a double dot: "scan.." loses its last dot as an empty extension and the other one here,
  // giving "scan.pdf".
  if (stem.endsWith('.')) stem.chop(1);
  return (stem + "." + wanted.front()).toStdU16String();
}

void PrepareSaveDialog(QFileDialog& dlg, const std::u16string& filter, const std::u16string& defaultExtension,
                       const std::u16string& proposedName) {
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QtFilter(filter));
  // The default extension only where the list offers it.
  const std::vector<QStringList> types = FilterExtensions(filter);
  // The default must come without a dot, as the lists hold "docx" and not ".docx"; the comparison
  // is in lower case.
  QString suffix = QString::fromStdU16String(defaultExtension).toLower();
  bool offered = false;
  for (const QStringList& type : types) offered |= type.contains(suffix);
  // With docx and pdf on offer, a default of "rtf" is replaced by "docx". If the filter has no
  // types, the given default stays.
  if (!offered && !types.empty() && !types.front().isEmpty()) suffix = types.front().front();
  // Qt appends this suffix to a name without one before selectedFiles() returns it. SavePathOfType
  // then finds an offered extension and leaves the name alone, so the suffix has to follow the
  // chosen type.
  dlg.setDefaultSuffix(suffix);
  // A name typed without an extension takes the type chosen in the list.
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& chosen) {
    // Takes the first pattern of the chosen entry: "Word (*.doc *.docx)" gives "doc". An entry
    // without such a pattern keeps the previous suffix.
    const QRegularExpressionMatch m = QRegularExpression(R"(\*\.(\w+))").match(chosen);
    if (m.hasMatch()) dlg.setDefaultSuffix(m.captured(1));
  });
  dlg.selectFile(QString::fromStdU16String(proposedName));
}

std::optional<std::u16string> PanelJobHost::ChooseSaveFile(const std::u16string& filter,
                                                           const std::u16string& defaultExtension,
                                                           const std::u16string& proposedName) {
  std::optional<std::u16string> chosen;
  gui_.RunOnGuiThread([&] {
    TypedSaveDialog dlg(filter);
    // Recognised documents go where exports go; the name is proposed there.
    dlg.setDirectory(QString::fromStdU16String(controls::StartFolder(Settings().ExportDirectory)));
    PrepareSaveDialog(dlg, filter, defaultExtension, proposedName);
    // Answer() is worked out again after accept(), with the same result, because an extension it
    // has added is one the list offers. Cancelling leaves the optional empty.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) chosen = dlg.Answer();
  });
  return chosen;
}

// The GUI thread writes straight into the caller's string, which is sound because the caller is
// blocked meanwhile. The mode starts at -1.
int PanelJobHost::PreviewActiveView(std::u16string* path) {
  int mode = -1;
  gui_.RunOnGuiThread([&] { mode = Panels().ActiveView(path); });
  return mode;
}

std::u16string PanelJobHost::SelectedNodeDir() {
  std::u16string dir;
  gui_.RunOnGuiThread([&] { dir = Panels().GetSelectedNodeDir(); });
  return dir;
}

void PanelJobHost::SelectPageInList(int index) {
  gui_.RunOnGuiThread([&] { Panels().SelectListItem(index); });
}

std::vector<std::u16string> PanelJobHost::ChooseImageFiles(const std::u16string& filter) {
  std::vector<std::u16string> files;
  gui_.RunOnGuiThread([&] {
    const QString start = QString::fromStdU16String(controls::StartFolder({}));
    // Cancelling gives an empty list from Qt, so the job receives an empty vector and no separate
    // cancel signal.
    for (const QString& f : QFileDialog::getOpenFileNames(nullptr, QString(), start, QtFilter(filter)))
      files.push_back(f.toStdU16String());
  });
  return files;
}

int PanelJobHost::RunExportPart() {
  int result = IDCANCEL;
  gui_.RunOnGuiThread([&] {
    // The dialog is built, shown and destroyed inside the lambda, so its whole life is spent on
    // the GUI thread.
    CDlg_ExportPart part(&panels_);
    result = part.DoModal();
  });
  return result;
}

int PanelJobHost::RunExportNode(std::vector<BookNode*>* chosen, std::vector<BookNode*>* flagged) {
  int result = IDCANCEL;
  gui_.RunOnGuiThread([&] {
    CDlg_ExportNode node(&panels_);
    result = node.DoModal();
    // Both lists are read before the dialog goes away, and only on IDOK. After any other result
    // the caller's vectors keep what they held, so check the result first. The pointers must not
    // be null; the entries still point to the store's nodes.
    if (result == IDOK) {
      *chosen = node.m_nodeList;
      *flagged = node.m_exportFlagged;
    }
  });
  return result;
}

void PanelJobHost::OpenWithShell(const std::u16string& path) { win::ShellOpen(win::Utf16ToUtf8(path)); }

void PanelJobHost::Log(const std::u16string& line) {
  panels_.WriteLog(line);
}
