// The book tree panel (dialog 131) at the left of the main window:
// categories and books of the book store. It shows no tree items yet, so
// nothing is ever selected.
#pragma once

#include "app/ChildPanel.h"

class BookNode;

class CDlg_tree : public ChildPanel {
 public:
  static constexpr int IDD = 131;
  CDlg_tree();
  ~CDlg_tree() override;

  int GetItemCount() const { return 0; }
  // The node of the selected item, or null.
  BookNode* GetSelectedNode() const { return nullptr; }
  // Adds the items of the book store's tree.
  void FillFromBookStore() {}
  // Applies the selection to the page list and the preview.
  void ShowSelectedNode() {}
  // The root item's text from the UI texts.
  void SetRootItemText() {}
};
