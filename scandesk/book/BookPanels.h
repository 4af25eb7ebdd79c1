// The three book panels around a change of books folder: they let go of
// the book tree before the store frees it, and show the new one after.
#pragma once

class CDlg_FileList;
class CDlg_ImgPreview;
class CDlg_tree;

namespace bookpanels {

// The views emptied, the page list unbound and the tree's items cleared.
void ReleaseBookTree(CDlg_tree& tree, CDlg_FileList& list, CDlg_ImgPreview& preview);
// The tree filled from the store anew, its selected node shown.
void ReloadBookTree(CDlg_tree& tree);

}  // namespace bookpanels
