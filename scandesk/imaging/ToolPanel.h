// What the preview's pop-up edit tool panels share (intelligent fill, crop,
// rotate, pen fill and the assist bar): a rounded dark window sized from a
// reference skin image, Enter and Escape ignored, hover texts through its
// host, and the Save / Reset / Cancel protocol on the active view.
#pragma once

#include <QSize>
#include <optional>
#include <string>
#include <string_view>

#include "dialogbase/ChildPanel.h"
#include "imaging/core/EditToolRules.h"

class EditToolHost;
class PagePreview;
class QKeyEvent;
namespace controls {
class FButton;
}

class ToolPanel : public ChildPanel {
 public:
  explicit ToolPanel(QSize templateSize);
  ~ToolPanel() override;

  // The main window it works for and the preview whose active view it
  // edits; without a host its commands do nothing.
  void SetHost(EditToolHost* host, PagePreview* preview) {
    m_host = host;
    m_preview = host ? preview : nullptr;
  }

  // Enables (true) or disables Reset and Save.
  virtual void EnableApplyButtons(bool enable) {}

  // The shared commands. Save answers true once the edit is stored; a
  // failed store keeps the edit, its flag and the buttons and says so.
  // Cancel answers false when a save it offered failed: the panel then
  // stays open with the edit.
  bool SharedSave(bool* handFlag);
  void SharedReset(bool* handFlag);
  bool SharedCancel(bool* handFlag);

  // The program folder's skin: "resource\image\" + relative.
  static std::u16string Skin(std::u16string_view relative);
  // The four state images of a button folder ("crop\" ...).
  static void SetButtonSkin(controls::FButton& button, std::u16string_view folder);
  // The size of a skin image; 0 x 0 when it cannot be loaded.
  static QSize SkinSize(std::u16string_view relative);

 protected:
  // Sizes the window from the reference image (kind given) or keeps its
  // template size, gives it the rounded region and a fresh dark buffer.
  void SetUpWindow(std::optional<edittools::PopupKind> kind, std::u16string_view referenceImage);
  // Adds (update false) or renews a hover text on the main window.
  void Tip(QWidget* control, const std::u16string& text, bool update);
  // Gives plain Qt controls the main window's dark brush and white text.
  static void DarkControl(QWidget* control);

  void UpdateRegion();
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void OnCommand(int id) override {}

  EditToolHost* m_host = nullptr;
  PagePreview* m_preview = nullptr;  // set with the host
};

// Tells the operator that an edit could not be stored.
void TellSaveFailed(QWidget* parent);
