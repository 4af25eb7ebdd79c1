// What the busy dialog, its jobs' panel host and the export dialogs need of
// the main window: the store, the tree's selection, the page list and
// preview the jobs work on, the camera panel, the OCR add-on client, the frame's page tools
// after an export, and the log. The main dialog implements every call.
#pragma once

#include <string>

class CAppData;
class CameraControls;
class CDlg_FileList;
class CDlg_ImgPreview;
class SelectedBook;
class VxocrClient;

class JobsHost {
 public:
  virtual ~JobsHost() = default;

  virtual CAppData& AppData() = 0;
  virtual SelectedBook& BookTree() = 0;
  virtual CDlg_FileList& PageList() = 0;
  virtual CDlg_ImgPreview& Preview() = 0;
  // The camera panel; null when there is none.
  virtual CameraControls* CameraPanel() = 0;
  // The OCR add-on client the busy dialog's close button stops; null when
  // there is none.
  virtual VxocrClient* OcrAddOn() = 0;
  // The tool bar state (1 while no page is shown), the edit buttons and
  // the scan buttons.
  virtual void SetToolbarState(int state) = 0;
  virtual void ShowEditButtons(bool show) = 0;
  virtual void ShowScanButtons(bool show) = 0;
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) = 0;
};
