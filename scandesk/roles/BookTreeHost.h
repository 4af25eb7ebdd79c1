// What the book tree needs of the main window: the book panels and the
// frame's controls it sets for the selected node, the preview's part of
// showing a node, the busy dialog its export runs in, and the layout of the
// centre and the left panel as the tree is dragged wider or narrower.
#pragma once

#include "roles/BookViews.h"
#include "roles/BusyJobs.h"
#include "roles/FrameControls.h"

class BookTreeHost : public virtual BookViews, public virtual FrameControls, public virtual BusyJobs {
 public:
  // The page list panel (preview mode) or the preview (camera mode) laid
  // out again beside the tree.
  virtual void LayoutPageListPanel() = 0;
  virtual void LayoutPreviewPanel() = 0;
  // The tree switch's images for a shown (expanded) or hidden tree.
  virtual void SetSwitchButtonImages(bool treeShown) = 0;
  // The left panel's width, kept while it is wider than 200 pixels.
  virtual void SetTreeWidth(int width) = 0;

  // The preview as a node is shown; each does nothing while the preview is
  // not made. Its edit mode left, its tool panels and the side tool buttons
  // hidden:
  virtual void LeavePreviewTools() = 0;
  // Shown for a book in preview mode and hidden otherwise, the camera
  // view's panels shown outside preview mode:
  virtual void ShowPreviewForNode(bool book) = 0;
  // Hidden, the camera view's panels left as they are (the root item):
  virtual void HidePreview() = 0;
};
