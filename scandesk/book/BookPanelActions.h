// The tree's selection and the page list's pages and files as the hosts'
// roles offer them (roles/SelectedBook.h, roles/SelectedPage.h,
// roles/ListedPages.h, roles/PageFiling.h): passed on to the panels a host
// holds, written once for the main window and the tests' hosts. A host
// inherits it beside its roles and names its tree and page list.
#pragma once

#include <string>

#include "roles/ListedPages.h"
#include "roles/PageFiling.h"
#include "roles/SelectedBook.h"

class CDlg_FileList;
class CDlg_tree;

class BookPanelActions : public virtual SelectedBook, public virtual ListedPages, public virtual PageFiling {
 public:
  // The panels are only named here: they may be made after this part.
  BookPanelActions(const CDlg_tree& tree, CDlg_FileList& list) : tree_(tree), list_(list) {}

  BookNode* GetSelectedNode() const override;
  std::u16string GetSelectedItemText() const override;
  std::u16string GetSelectedNodeDir() const override;
  std::u16string GetSelectedNodeSourceDir() const override;
  std::u16string GetSelectedNodeProcessedDir() const override;

  int GetPageCount() const override;
  PageRecord* GetCurrentPage() const override;
  PageRecord* SelectPageAt(int index) override;
  int ShowPage(PageRecord* page) override;
  void EnsurePageVisible(const PageRecord* page) override;
  void RedrawList() override;
  const QWidget& ListWindow() const override;

  bool RequireCheckedPages() override;
  std::u16string GetPagePath(const PageRecord* page, bool source, bool left) const override;
  std::u16string GetSplitSourcePath(const PageRecord* page, bool left) const override;
  int AppendFile(const QImage& image, BookNode* node, const std::u16string& folder, const std::u16string& bookName,
                 bool inBusyDialog) override;
  void PostThumbnailWritten(const std::u16string& thumbnailPath) override;

 private:
  const CDlg_tree& tree_;
  CDlg_FileList& list_;
};
