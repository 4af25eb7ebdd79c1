// What the preview's edit tool panels and the docked side panels need of the
// main window: its window and store, hover texts, and the edit's save,
// revert and the batch panel. The preview they edit is handed to each panel
// as it is wired. The main dialog implements every call.
#pragma once

#include <string>

#include "roles/StoreSettings.h"

class QWidget;
class StoreBooks;

class EditToolHost : public virtual StoreSettings {
 public:
  virtual ~EditToolHost() = default;

  // The window itself, parent of the boxes panels open.
  virtual QWidget* Window() = 0;
  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;

  // Adds or renews a control's hover text.
  virtual void AddToolTip(QWidget* control, const std::u16string& text) = 0;
  virtual void UpdateToolTipText(QWidget* control, const std::u16string& text) = 0;
  // Stores the view's edited image into the current page; true only when it
  // was saved (the view's unsaved flag is cleared then, and only then).
  virtual bool CommitPreviewEdit(int view) = 0;
  // The view shows its source image again, its edits dropped.
  virtual void OnShowSource(int view) = 0;
  // The batch menu panel shown or hidden.
  virtual void ShowBatchPanel(bool show) = 0;
};
