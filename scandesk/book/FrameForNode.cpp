/*
 * Drives the frame's buttons, tool bar and preview from what the PageSelection reports as chosen.
 * FrameLeavesNode and FrameShowsNode each wrap one function in an observer that ignores changes
 * other than kChosen. For a category or an unsafe book the first turn settles everything and the
 * second returns at once; for a book the first only handles the preview and tools, and the second
 * sets the buttons from the book's item count and current page.
 */
#include "book/FrameForNode.h"

#include "book/CDlg_ImgPreview.h"
#include "config/CAppData.h"
#include "roles/BookViews.h"
#include "roles/FrameControls.h"

namespace book {

namespace {

// The preview's operator mode left, its tool panels and the side buttons hidden.
void LeavePreviewTools(CDlg_ImgPreview& preview, FrameControls& frame) {
  // Before the preview exists nothing happens here, so the side buttons keep their state too.
  if (!preview.IsCreated()) return;
  preview.ExitOperatorMode();
  preview.HideToolPanels();
  frame.ShowSideButtons(false);
}

// The preview shown for a book in preview mode, hidden otherwise; the camera
// view's panels shown outside preview mode.
void PlacePreview(CDlg_ImgPreview& preview, FrameControls& frame, bool book) {
  if (!preview.IsCreated()) return;
  preview.setVisible(book && frame.IsPreviewMode());
  // This follows the mode alone, so a closed node in preview mode hides both the preview and the
  // capture panels.
  frame.ShowCapturePanels(!frame.IsPreviewMode());
}

}  // namespace

void LeaveForChosenNode(const PageSelection& selection, CDlg_ImgPreview& preview, FrameControls& frame) {
  switch (selection.Chosen()) {
    case ChosenNode::kNone:
    case ChosenNode::kRoot: return;
    case ChosenNode::kCategory:
    case ChosenNode::kUnsafeBook:
      LeavePreviewTools(preview, frame);
      PlacePreview(preview, frame, false);
      frame.SetToolbarState(1);
      frame.ShowEditButtons(false);
      return;
    case ChosenNode::kBook:
      // The edit buttons and tool bar wait for ShowChosenNode, as they depend on whether the book
      // has pages.
      LeavePreviewTools(preview, frame);
      PlacePreview(preview, frame, true);
      return;
  }
}

void ShowChosenNode(const PageSelection& selection, CDlg_ImgPreview& preview, FrameControls& frame,
                    BookViews& views) {
  switch (selection.Chosen()) {
    case ChosenNode::kNone:
      frame.ShowEditButtons(false);
      frame.SetToolbarState(1);
      frame.ShowScanButtons(true);
      return;
    case ChosenNode::kRoot:
      // The tools and the camera view's panels stay as they are.
      if (preview.IsCreated()) preview.hide();
      frame.ShowEditButtons(false);
      frame.SetToolbarState(1);
      return;
    case ChosenNode::kCategory:
    case ChosenNode::kUnsafeBook: return;  // all set before the panels
    case ChosenNode::kBook: break;
  }
  // An empty book has no first page to frame, so it ends in the same button state as no node at
  // all.
  if (CAppData::GetNodeItemCount(selection.Book()) == 0) {
    frame.ShowEditButtons(false);
    frame.ShowScanButtons(true);
    frame.SetToolbarState(1);
    return;
  }
  // The page may be null even though the book has items; mode and paper type then fall back to 0.
  const PageRecord* page = selection.Page();
  views.FrameFirstPage();
  frame.HighlightColorMode(page ? page->ColorMode : 0);
  frame.UpdateCorrectionButton(page ? page->ScanPaperType : 0);
  frame.ShowEditButtons(true);
  frame.SetToolbarState(0);
}

PageSelection::Subscription FrameLeavesNode(PageSelection& selection, CDlg_ImgPreview& preview,
                                            FrameControls& frame) {
  // The lambda holds references, so the preview and the frame must outlive the returned
  // subscription.
  return selection.Observe([&preview, &frame](const PageSelection& s, SelectionChange change) {
    if (change == SelectionChange::kChosen) LeaveForChosenNode(s, preview, frame);
  });
}

PageSelection::Subscription FrameShowsNode(PageSelection& selection, CDlg_ImgPreview& preview,
                                           FrameControls& frame, BookViews& views) {
  return selection.Observe([&preview, &frame, &views](const PageSelection& s, SelectionChange change) {
    if (change == SelectionChange::kChosen) ShowChosenNode(s, preview, frame, views);
  });
}

}  // namespace book
