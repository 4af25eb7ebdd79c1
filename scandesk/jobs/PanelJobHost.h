// The jobs' host in the program: the main window's store and panels (its
// jobs role). Widget
// calls and the dialogs a job shows run on the GUI thread through the busy
// dialog's blocking send; the preview's image operations run on the job's
// own thread (they post their widget updates themselves).
#pragma once

#include "jobs/JobHost.h"

#include <string>

class GuiThreadRunner;
class JobsHost;
class QFileDialog;

// The jobs' save-file dialog: the filter list "Name|patterns|...||" and the
// proposed name; a name typed without an extension takes the one of the
// type chosen in the list (the default extension until one is chosen, when
// the list offers it; else the first type's).
void PrepareSaveDialog(QFileDialog& dialog, const std::u16string& filter, const std::u16string& defaultExtension,
                       const std::u16string& proposedName);

// The file a save dialog's answer names: an extension the list offers
// stands (the type follows it); any other, or none, gives way to the
// extension of the chosen type (`chosen`: its position in the list).
std::u16string SavePathOfType(const std::u16string& path, const std::u16string& filter, int chosen);

class PanelJobHost : public JobHost {
 public:
  PanelJobHost(GuiThreadRunner& gui, JobsHost& panels);

  StoreBooks& Store() override;
  AppSettings& Settings() override;
  const UiTextTable& UiTexts() override;
  std::u16string BooksFolder() override;
  bool SaveAll() override;
  BookNode* SelectedNode() override;
  std::u16string SelectedNodeSourceDir() override;
  std::u16string SelectedItemText() override;
  int AppendFile(const std::u16string& imagePath, BookNode* node, const std::u16string& sourceDir,
                 const std::u16string& itemText, int importKind) override;
  void RefreshPageList() override;
  void ResetCurrentPageId() override;
  PageRecord* CurrentPage() override;
  int AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  int AutoCurveDots(BYTE spread) override;
  int ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) override;
  int FlattenPreviewFiles(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                          BYTE p16, int p20, BYTE p24, BYTE p28, BYTE p32, BYTE p36) override;
  int FlattenPageLogged(const std::u16string& source, const std::u16string& left, const std::u16string& right,
                        int format, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) override;
  int ChangeCurrentPageColorMode(int colorCode) override;
  int ChangePageColorMode(PageRecord* page, int colorCode) override;
  void ApplyFilterToPage(PageRecord* page, int filter) override;
  void CropPageMargins(PageRecord* page, int kind, int left, int right, int top, int bottom) override;
  void ApplySaturationContrastSharpenToPage(PageRecord* page, int s, int c, int sharpen) override;
  void PreparePageSplitPaths(PageRecord* page) override;
  int ApplyColorModeToFile(const std::u16string& path, int colorCode) override;
  bool SaveThumbnail(const std::u16string& imagePath, int colorCode) override;
  int PreviewActiveView(std::u16string* path) override;
  void SetPreviewHalves(const std::u16string& left, const std::u16string& right) override;
  void ShowViews() override;
  void SetFocusAuto(bool on) override;
  int CameraModelIndex() override;
  int MessageBox(const std::u16string& title, const std::u16string& text, bool twoButtons) override;
  std::optional<std::u16string> ChooseFolder(const std::u16string& title) override;
  std::vector<std::u16string> ChooseImageFiles(const std::u16string& filter) override;
  std::optional<std::u16string> ChooseSaveFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                               const std::u16string& proposedName) override;
  std::u16string SelectedNodeDir() override;
  void SelectPageInList(int index) override;
  int RunExportPart() override;
  int RunExportNode(std::vector<BookNode*>* chosen, std::vector<BookNode*>* flagged) override;
  void OpenWithShell(const std::u16string& path) override;
  void Log(const std::u16string& line) override;

 private:
  JobsHost& Panels() const { return panels_; }
  GuiThreadRunner& gui_;
  JobsHost& panels_;
};
