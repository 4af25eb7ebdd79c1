/*
 * Forwards the roles' calls to two panels: questions about the selected book go to the tree, those
 * about pages and their files go to the page list. Nothing is kept here, so an answer is as
 * current as the panel giving it. The panels are held by reference and must outlive this part.
 */
#include "book/BookPanelActions.h"

#include "book/CDlg_FileList.h"
#include "book/CDlg_tree.h"

BookNode* BookPanelActions::GetSelectedNode() const { return tree_.GetSelectedNode(); }
std::u16string BookPanelActions::GetSelectedItemText() const { return tree_.GetSelectedItemText(); }
std::u16string BookPanelActions::GetSelectedNodeDir() const { return tree_.GetSelectedNodeDir(); }
std::u16string BookPanelActions::GetSelectedNodeSourceDir() const { return tree_.GetSelectedNodeSourceDir(); }
std::u16string BookPanelActions::GetSelectedNodeProcessedDir() const { return tree_.GetSelectedNodeProcessedDir(); }

int BookPanelActions::GetPageCount() const { return list_.GetPageCount(); }
PageRecord* BookPanelActions::GetCurrentPage() const { return list_.GetCurrentPage(); }
// Selects the row and tracks its page; handing the page to the shared selection is the work of
// ShowPage.
PageRecord* BookPanelActions::SelectPageAt(int index) { return list_.SelectPageAt(index); }
// CDlg_FileList returns 0 here whether or not a page was shown, so the result does not tell
// success.
int BookPanelActions::ShowPage(PageRecord* page) { return list_.ShowPage(page); }
void BookPanelActions::EnsurePageVisible(const PageRecord* page) { list_.EnsurePageVisible(page); }
void BookPanelActions::RedrawList() { list_.RedrawList(); }
const QWidget& BookPanelActions::ListWindow() const { return list_.ListWindow(); }

// When no page is ticked the list itself tells the user, so a caller can simply stop on false.
bool BookPanelActions::RequireCheckedPages() { return list_.RequireCheckedPages(); }
std::u16string BookPanelActions::GetPagePath(const PageRecord* page, bool source, bool left) const {
  return list_.GetPagePath(page, source, left);
}
std::u16string BookPanelActions::GetSplitSourcePath(const PageRecord* page, bool left) const {
  return list_.GetSplitSourcePath(page, left);
}
int BookPanelActions::AppendFile(const QImage& image, BookNode* node, const std::u16string& folder,
                                 const std::u16string& bookName, bool inBusyDialog) {
  return list_.AppendFile(image, node, folder, bookName, inBusyDialog);
}
void BookPanelActions::PostThumbnailWritten(const std::u16string& thumbnailPath) {
  list_.PostThumbnailWritten(thumbnailPath);
}
