// The book tree's selection as the batch menu, the two-image merge and the
// busy dialog's jobs read it: the selected node, its item text, its folder
// and its Source and Processed folders.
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
