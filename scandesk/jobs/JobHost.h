// What the busy dialog's jobs reach of the application: the store, the book
// tree's selection, the page list and preview operations, the camera, and
// the dialogs a job shows. Every call is made from the job's worker thread;
// the panel host runs the widget and dialog calls on the GUI thread (a
// blocking send) and hands the image work of the preview to the worker's
// own thread. Tests put a fake in its place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "roles/StoreSettings.h"
#include "win/messagebox.h"
#include "win/types.h"

class BookNode;
struct PageRecord;
class StoreBooks;

class JobHost : public virtual StoreSettings {
 public:
  virtual ~JobHost() = default;

  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;
  virtual bool SaveAll() = 0;

  // Book tree: the selected node (null when none), its Source folder and
  // its item text.
  virtual BookNode* SelectedNode() = 0;
  virtual std::u16string SelectedNodeSourceDir() = 0;
  virtual std::u16string SelectedItemText() = 0;

  // Page list: adds the image file to the node (0 when taken), repaints the
  // list and the main window's page buttons, forgets the current page id.
  virtual int AppendFile(const std::u16string& imagePath, BookNode* node, const std::u16string& sourceDir,
                         const std::u16string& itemText, int importKind) = 0;
  virtual void RefreshPageList() = 0;
  virtual void ResetCurrentPageId() = 0;
  virtual PageRecord* CurrentPage() = 0;

  // Preview operations (their codes as the preview returns them).
  virtual int AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) = 0;
  virtual int AutoCurveDots(BYTE spread) = 0;
  virtual int ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) = 0;
  virtual int FlattenPreviewFiles(const std::u16string& source, const std::u16string& left,
                                  const std::u16string& right, BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32,
                                  BYTE p36) = 0;
  virtual int FlattenPageLogged(const std::u16string& source, const std::u16string& left,
                                const std::u16string& right, int format, BYTE a, BYTE b, BYTE c, BYTE d,
                                BYTE e) = 0;
  virtual int ChangeCurrentPageColorMode(int colorCode) = 0;
  virtual int ChangePageColorMode(PageRecord* page, int colorCode) = 0;
  virtual void ApplyFilterToPage(PageRecord* page, int filter) = 0;
  virtual void CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) = 0;
  virtual void ApplySaturationContrastSharpenToPage(PageRecord* page, int s, int c, int sharpen) = 0;
  virtual void PreparePageSplitPaths(PageRecord* page) = 0;
  // The colour filter on one half file; 0 when it took.
  virtual int ApplyColorModeToFile(const std::u16string& path, int colorCode) = 0;
  virtual bool SaveThumbnail(const std::u16string& imagePath, int colorCode) = 0;
  // The preview's show mode (0 single, 1 left, 2 right, -1 none) and the
  // file it remembers for its active view.
  virtual int PreviewActiveView(std::u16string* path) = 0;
  // The preview's left and right views show these files (empty: cleared);
  // ShowViews shows its three views.
  virtual void SetPreviewHalves(const std::u16string& left, const std::u16string& right) = 0;
  virtual void ShowViews() = 0;

  // Camera: auto focus on or off, and the open device's model index.
  virtual void SetFocusAuto(bool on) = 0;
  virtual int CameraModelIndex() = 0;

  // Dialogs. MessageBox gives IDOK or IDCANCEL (IDOK for one button).
  virtual int MessageBox(const std::u16string& title, const std::u16string& text, bool twoButtons) = 0;
  virtual std::optional<std::u16string> ChooseFolder(const std::u16string& title) = 0;
  // The chosen files; empty when cancelled.
  virtual std::vector<std::u16string> ChooseImageFiles(const std::u16string& filter) = 0;
  // The save-file dialog ("Name|patterns|...||" filter, default extension,
  // proposed name, overwrite prompt); nothing when cancelled.
  virtual std::optional<std::u16string> ChooseSaveFile(const std::u16string& filter,
                                                       const std::u16string& defaultExtension,
                                                       const std::u16string& proposedName) = 0;
  // Book tree: the selected node's own folder. Page list: selects a row.
  virtual std::u16string SelectedNodeDir() = 0;
  virtual void SelectPageInList(int index) = 0;
  // The export-part dialog on the selected book: IDOK or IDCANCEL.
  virtual int RunExportPart() = 0;
  // The export-node dialog: IDOK with the chosen books (their export flag
  // set in `flagged`), or IDCANCEL.
  virtual int RunExportNode(std::vector<BookNode*>* chosen, std::vector<BookNode*>* flagged) = 0;
  virtual void OpenWithShell(const std::u16string& path) = 0;
  virtual void Log(const std::u16string& line) = 0;
};
