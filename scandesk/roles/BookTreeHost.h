// What the book tree needs of the main window: the book panels (the store,
// the books folder and the settings), whether the preview fills the centre,
// the busy dialog its export runs in, and the layout of the centre and the
// left panel as the tree is dragged wider or narrower. The frame follows the
// node chosen through the page selection, not through the tree.
#pragma once

#include "roles/BookViews.h"
#include "roles/BusyJobs.h"

class BookTreeHost : public virtual BookViews, public virtual BusyJobs {
 public:
  // The page preview, not the live camera view, fills the centre.
  virtual bool IsPreviewMode() const = 0;
  // The page list panel (preview mode) or the preview (camera mode) laid
  // out again beside the tree.
  virtual void LayoutPageListPanel() = 0;
  virtual void LayoutPreviewPanel() = 0;
  // The tree switch's images for a shown (expanded) or hidden tree.
  virtual void SetSwitchButtonImages(bool treeShown) = 0;
  // The left panel's width, kept while it is wider than 200 pixels.
  virtual void SetTreeWidth(int width) = 0;
};
