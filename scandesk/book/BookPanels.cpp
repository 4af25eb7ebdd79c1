#include "book/BookPanels.h"

#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "roles/FrameControls.h"

namespace bookpanels {

void ReleaseBookTree(CDlg_tree& tree, CDlg_FileList& list, CDlg_ImgPreview& preview) {
  preview.SetSingleImage(u"");
  preview.SetLeftImage(u"");
  preview.SetRightImage(u"");
  // The panels let go of the nodes before the tree is freed.
  list.SetBookNode(nullptr);
  tree.Tree().clear();
  preview.DrawSelFrame(false, false, false);
}

void ReloadBookTree(CDlg_tree& tree) {
  tree.FillFromBookStore();
  tree.ShowSelectedNode();
}

void LeavePreviewTools(CDlg_ImgPreview& preview, FrameControls& frame) {
  if (!preview.IsCreated()) return;
  preview.ExitOperatorMode();
  preview.HideToolPanels();
  frame.ShowSideButtons(false);
}

void ShowPreviewForNode(CDlg_ImgPreview& preview, FrameControls& frame, bool book) {
  if (!preview.IsCreated()) return;
  preview.setVisible(book && frame.IsPreviewMode());
  frame.ShowCapturePanels(!frame.IsPreviewMode());
}

void HidePreview(CDlg_ImgPreview& preview) {
  if (preview.IsCreated()) preview.hide();
}

void FrameFirstPage(CDlg_ImgPreview& preview) {
  if (preview.IsCreated()) preview.DrawSelFrame(false, true, false);
}

}  // namespace bookpanels
