// The three book panels around a change of books folder: they let go of
// the book tree before the store frees it, and show the new one after; and
// the preview's part of showing a tree node, for the tree's hosts.
#pragma once

class CDlg_FileList;
class CDlg_ImgPreview;
class CDlg_tree;
class FrameControls;

namespace bookpanels {

// The views emptied, the page list unbound and the tree's items cleared.
void ReleaseBookTree(CDlg_tree& tree, CDlg_FileList& list, CDlg_ImgPreview& preview);
// The tree filled from the store anew, its selected node shown.
void ReloadBookTree(CDlg_tree& tree);

// What the tree's host does with the preview (roles/BookTreeHost.h).
void LeavePreviewTools(CDlg_ImgPreview& preview, FrameControls& frame);
void ShowPreviewForNode(CDlg_ImgPreview& preview, FrameControls& frame, bool book);
void HidePreview(CDlg_ImgPreview& preview);
void FrameFirstPage(CDlg_ImgPreview& preview);

}  // namespace bookpanels
