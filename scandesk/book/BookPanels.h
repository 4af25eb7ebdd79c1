// The three book panels around a change of books folder: they let go of
// the book tree before the store frees it, and show the new one after; and
// what the page list, the batch menu and the jobs ask of the page list and
// the preview (roles/BookViews.h, roles/BatchHost.h, roles/JobsHost.h),
// written once for every host.
#pragma once

#include <string>

class BookNode;
class CDlg_FileList;
class CDlg_ImgPreview;
class CDlg_tree;
class QImage;

namespace bookpanels {

// The views emptied, the page list unbound and the tree's items cleared.
void ReleaseBookTree(CDlg_tree& tree, CDlg_FileList& list, CDlg_ImgPreview& preview);
// The tree filled from the store anew, its selected node shown.
void ReloadBookTree(CDlg_tree& tree);

// What the page list and the frame ask of the preview (roles/BookViews.h).
void FrameFirstPage(CDlg_ImgPreview& preview);
void ConfirmSaveViews(CDlg_ImgPreview& preview);
void EmptyViews(CDlg_ImgPreview& preview, bool single, bool left, bool right);
void ClearViewFrames(CDlg_ImgPreview& preview);

// What the batch menu asks of the preview's views (roles/BatchHost.h).
bool ReleaseShownHalves(CDlg_ImgPreview& preview);

// What the jobs ask of the page list and the preview (roles/JobsHost.h).
int FilePicture(CDlg_FileList& list, const QImage& image, BookNode* node, const std::u16string& folder,
                const std::u16string& bookName);
void RefreshPageList(CDlg_FileList& list);
void SelectListItem(CDlg_FileList& list, int index);
void DisableExportButtons(CDlg_FileList& list, bool disable);
void ShowHalves(CDlg_ImgPreview& preview, const std::u16string& left, const std::u16string& right);
void ShowPageViews(CDlg_ImgPreview& preview);
int ActiveView(const CDlg_ImgPreview& preview, std::u16string* path);
void FrameSingleView(CDlg_ImgPreview& preview);

}  // namespace bookpanels
