// What the main window's docked side panels share (fill hole, saturation /
// contrast / sharpen, watermark): the save question, the commit of the
// active view's edit, the open flag and docking beside the centre, and the
// main window's state after a tool closes.
#pragma once

#include "dialogbase/ChildPanel.h"
#include "roles/DockedTool.h"

class AssistHost;
class PagePreview;
class QWidget;

// A side panel's open flag, set by opening and cleared by its cancel, and
// the docking itself, written once for the three panels.
class DockedPanel : public ChildPanel, public DockedTool {
 public:
  using ChildPanel::ChildPanel;

  // The main window it works for and the preview whose active view it
  // edits; without a host its commands do nothing.
  void SetHost(AssistHost* host, PagePreview* preview) {
    m_host = host;
    m_preview = host ? preview : nullptr;
  }

  bool IsOpen() const final { return m_bShown; }
  void Open() final;

 protected:
  // The tool's set-up of the active view as the panel opens, before it shows.
  virtual void EnterTool() = 0;
  void MarkClosed() { m_bShown = false; }
  // The preview while it shows a page, else null (also without a host).
  PagePreview* ActivePreview() const;
  // Stores the active view's edit into the page; on failure the operator is
  // told and false comes back (file, edit and flag unchanged). Needs a host.
  bool CommitActiveView();
  // The main window after the panel closed: the assist bar's tool flag
  // cleared, the main controls back, the views of the UI mode, the preview
  // in the centre, the active view's edited flag cleared. Needs a host.
  void RestoreMainViewAfterTool();

  AssistHost* m_host = nullptr;
  PagePreview* m_preview = nullptr;  // set with the host

 private:
  bool m_bShown = false;
};

namespace sidepanel {

// The warning "save the image? ... cannot be restored": true unless the
// operator cancels.
bool ConfirmSave(QWidget* parent);

}  // namespace sidepanel
