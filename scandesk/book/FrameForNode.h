// The main window's frame as it follows the node chosen in the tree (see
// book/PageSelection.h): the preview's place and tools, the page, scan and
// side buttons, the tool bar state, the first page's frame, the colour-mode
// label and the correction button. It takes each choice in two turns: it
// leaves the old node before the page list and the preview take the new one
// (an operator mode ends on the page it was entered on), and shows the new
// node after them and the tool panels. A host subscribes the first turn
// before its panels and the second after them; each hears every change
// once, and both act only on a node chosen.
#pragma once

#include "book/PageSelection.h"

class BookViews;
class CDlg_ImgPreview;
class FrameControls;

namespace book {

// Before the panels: the preview's tools left and the preview placed for
// any node but none or the root; a node left closed sets the buttons too.
void LeaveForChosenNode(const PageSelection& selection, CDlg_ImgPreview& preview, FrameControls& frame);
// After the panels: the buttons and the tool bar for the node, the preview
// hidden for the root, and a book's first page framed with its colour mode
// and correction button.
void ShowChosenNode(const PageSelection& selection, CDlg_ImgPreview& preview, FrameControls& frame,
                    BookViews& views);

// The two turns as observers of `selection`.
[[nodiscard]] PageSelection::Subscription FrameLeavesNode(PageSelection& selection, CDlg_ImgPreview& preview,
                                                          FrameControls& frame);
[[nodiscard]] PageSelection::Subscription FrameShowsNode(PageSelection& selection, CDlg_ImgPreview& preview,
                                                         FrameControls& frame, BookViews& views);

}  // namespace book
