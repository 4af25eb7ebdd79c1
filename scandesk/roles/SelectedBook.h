// The book tree's selection as the page list, the preview, the batch menu,
// the two-image merge, the export dialogs and the busy dialog's jobs read it
// from their host: the selected node, its item text, its folder and its
// Source and Processed folders. The tree implements it, and the hosts pass
// it on (book/BookPanelActions.h).
#pragma once

#include <string>

class BookNode;

class SelectedBook {
 public:
  virtual ~SelectedBook() = default;

  // The node of the selected item, or null.
  virtual BookNode* GetSelectedNode() const = 0;
  virtual std::u16string GetSelectedItemText() const = 0;
  virtual std::u16string GetSelectedNodeDir() const = 0;
  virtual std::u16string GetSelectedNodeSourceDir() const = 0;
  virtual std::u16string GetSelectedNodeProcessedDir() const = 0;
};
