#include "book/BookPanels.h"

#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"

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

}  // namespace bookpanels
