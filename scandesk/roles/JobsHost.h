// What the busy dialog, its jobs' panel host and the export dialogs need of
// the main window: the store, the book tree, page list and preview the jobs
// work on, the camera panel, the OCR add-on client, the frame's page tools
// after an export, and the log. The main dialog implements it; a window
// without a part does nothing for it.
#pragma once

#include <string>

class CAppData;
class CameraControls;
class CDlg_FileList;
class CDlg_ImgPreview;
class CDlg_tree;
class VxocrClient;

class JobsHost {
 public:
  virtual ~JobsHost() = default;

  virtual CAppData& AppData() = 0;
  virtual CDlg_tree& BookTree() = 0;
  virtual CDlg_FileList& PageList() = 0;
  virtual CDlg_ImgPreview& Preview() = 0;
  // The camera panel; null when there is none.
  virtual CameraControls* CameraPanel() { return nullptr; }
  // The OCR add-on client the busy dialog's close button stops; null when
  // there is none.
  virtual VxocrClient* OcrAddOn() { return nullptr; }
  // The tool bar state (1 while no page is shown), the edit buttons and
  // the scan buttons.
  virtual void SetToolbarState(int state) {}
  virtual void ShowEditButtons(bool show) {}
  virtual void ShowScanButtons(bool show) {}
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) {}
};
