// What the settings dialogs (options, OCR, import and books-folder
// settings) need of the main window: the store, the live camera, and how
// the program takes up the settings they changed. The main dialog
// implements every call.
#pragma once

#include <string>

#include "roles/StoreSettings.h"

class CameraControls;
class StoreBooks;

class SettingsHost : public virtual StoreSettings {
 public:
  virtual ~SettingsHost() = default;

  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;
  // The live camera; null when there is none.
  virtual CameraControls* Camera() = 0;
  // The page preview, not the live camera view, fills the centre.
  virtual bool IsPreviewMode() const = 0;
  // The UI mode (0 browsing, 1 capture, ...) and leaving it.
  virtual int UiMode() const = 0;
  virtual void OnBack() = 0;

  // The scan settings panel reloads the CameraSetting values; the capture
  // tool bar's flattening boxes follow AutoFlat and RemoveFinger; the page
  // list imports image files into the current book.
  virtual void LoadScanSettings() = 0;
  virtual void LoadFlatOptions() = 0;
  virtual void ImportFiles() = 0;
  // After a change of language: the title band's texts, the hover texts
  // (updating form), and the texts of the panels (the book tree's root and
  // the page list's captions among them).
  virtual void ApplyTitleTexts() = 0;
  virtual void InitToolTips(bool updating) = 0;
  virtual void UpdatePanelTexts() = 0;
  // The page list's captions start with the prefix.
  virtual void SetPageNamePrefix(const std::u16string& prefix) = 0;

  // A change of books folder: the panels let go of the book tree (views
  // emptied, page list unbound, tree cleared) before the store drops it;
  // Config.xml is read again (settings, tree, UI texts); the tree is filled
  // from the store anew.
  virtual void ReleaseBookTree() = 0;
  virtual void LoadConfig() = 0;
  virtual void ReloadBookTree() = 0;
  // While set, a scan without a selected book asks for the books folder.
  virtual void SetFirstUse(bool firstUse) = 0;
};
