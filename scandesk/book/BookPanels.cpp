/*
 * Carries out what hosts ask of the tree, the page list and the preview, as free functions that
 * keep no state of their own. For a change of books folder ReleaseBookTree comes before the store
 * frees its nodes and ReloadBookTree after the new ones are read. The three views are numbered 0
 * to 2 where they are asked about saving.
 */
#include "book/BookPanels.h"

#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"

namespace bookpanels {

void ReleaseBookTree(CDlg_tree& tree, CDlg_FileList& list, CDlg_ImgPreview& preview) {
  EmptyViews(preview, true, true, true);
  // The panels let go of the nodes before the tree is freed.
  list.SetBookNode(nullptr);
  tree.Tree().clear();
  preview.DrawSelFrame(false, false, false);
}

void ReloadBookTree(CDlg_tree& tree) {
  tree.FillFromBookStore();
  tree.ShowSelectedNode();
}

void FrameFirstPage(CDlg_ImgPreview& preview) {
  if (preview.IsCreated()) preview.DrawSelFrame(false, true, false);
}

// The answers are dropped here; ReleaseShownHalves is the variant that heeds a refusal.
void ConfirmSaveViews(CDlg_ImgPreview& preview) {
  for (int view = 0; view < 3; ++view) preview.ConfirmSaveView(view);
}

void EmptyViews(CDlg_ImgPreview& preview, bool single, bool left, bool right) {
  if (single) preview.SetSingleImage(u"");
  if (left) preview.SetLeftImage(u"");
  if (right) preview.SetRightImage(u"");
}

void ClearViewFrames(CDlg_ImgPreview& preview) { preview.DrawSelFrame(false, false, false); }

// A view stops the release when its save was not confirmed and it is still modified; an
// unconfirmed but unchanged view does not. The halves are emptied after the three views have
// passed, so a refusal leaves both shown.
bool ReleaseShownHalves(CDlg_ImgPreview& preview) {
  for (int view = 0; view < 3; ++view)
    if (!preview.ConfirmSaveView(view) && preview.IsViewModified(view)) return false;
  preview.SetLeftImage(u"");
  preview.SetRightImage(u"");
  return true;
}

int FilePicture(CDlg_FileList& list, const QImage& image, BookNode* node, const std::u16string& folder,
                const std::u16string& bookName) {
  return list.AppendFile(image, node, folder, bookName, true);
}

// Binding the list to its own node again makes it take up the pages anew and drops the tracked
// page.
void RefreshPageList(CDlg_FileList& list) {
  list.SetBookNode(list.GetBookNode());
  list.RedrawList();
  list.UpdateMainButtonsForPages();
}

void SelectListItem(CDlg_FileList& list, int index) { list.List().SelectItem(index); }

// The flag is passed on as it is, because the parameter of EnableExportButtons means disable too.
void DisableExportButtons(CDlg_FileList& list, bool disable) { list.EnableExportButtons(disable); }

void ShowHalves(CDlg_ImgPreview& preview, const std::u16string& left, const std::u16string& right) {
  preview.SetLeftImage(left);
  preview.SetRightImage(right);
}

void ShowPageViews(CDlg_ImgPreview& preview) { preview.ShowViews(true); }

int ActiveView(const CDlg_ImgPreview& preview, std::u16string* path) {
  *path = preview.GetActiveImagePath();
  return preview.GetShowMode();
}

void FrameSingleView(CDlg_ImgPreview& preview) { preview.DrawSelFrame(true, false, false); }

}  // namespace bookpanels
