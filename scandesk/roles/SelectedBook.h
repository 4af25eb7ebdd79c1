// The book tree's selection as the batch menu and the two-image merge read
// it: the selected node, its item text and its Source and Processed folders.
#pragma once

#include <string>

class BookNode;

class SelectedBook {
 public:
  virtual ~SelectedBook() = default;

  // The node of the selected item, or null.
  virtual BookNode* GetSelectedNode() const = 0;
  virtual std::u16string GetSelectedItemText() const = 0;
  virtual std::u16string GetSelectedNodeSourceDir() const = 0;
  virtual std::u16string GetSelectedNodeProcessedDir() const = 0;
};
