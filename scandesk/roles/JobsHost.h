// What the busy dialog, its jobs' panel host and the export dialogs need of
// the main window: the store, the tree's selection, the preview's work on
// pages and what the jobs ask of the page list and the preview's views, the
// camera's focus and model, the OCR add-on client, the frame's page tools after an
// export, and the log. The main dialog implements every call.
#pragma once

#include <string>

#include "roles/PagePasses.h"
#include "roles/SelectedBook.h"
#include "roles/SelectedPage.h"
#include "roles/StoreSettings.h"

class BookNode;
class QImage;
class StoreBooks;
class VxocrClient;

class JobsHost : public virtual StoreSettings,
                 public virtual SelectedBook,
                 public virtual SelectedPage,
                 public virtual CurrentPageFlatten,
                 public virtual PageFlattens,
                 public virtual PageFilePasses {
 public:
  virtual ~JobsHost() = default;

  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;

  // The page list, on the GUI thread but for FilePicture. Files the picture
  // as one or more pages at the end of the book from inside the busy dialog
  // (any thread): 0 filed, -1 not.
  virtual int FilePicture(const QImage& image, BookNode* node, const std::u16string& folder,
                          const std::u16string& bookName) = 0;
  // Bound to its book again, redrawn, the main buttons set for its pages.
  virtual void RefreshPageList() = 0;
  // The list's item at the index selected.
  virtual void SelectListItem(int index) = 0;
  // The export buttons greyed (true) or usable.
  virtual void DisableExportButtons(bool disable) = 0;

  // The preview's views, on the GUI thread: the halves shown; all views
  // shown; the shown view (0 single, 1 left, 2 right, -1 none) and its
  // file; the single view framed alone.
  virtual void ShowHalves(const std::u16string& left, const std::u16string& right) = 0;
  virtual void ShowPageViews() = 0;
  virtual int ActiveView(std::u16string* path) = 0;
  virtual void FrameSingleView() = 0;

  // The camera's automatic focus on or off (nothing without a camera),
  // and its model number (0 without one).
  virtual void SetCameraFocusAuto(bool on) = 0;
  virtual int CameraModelNumber() const = 0;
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
