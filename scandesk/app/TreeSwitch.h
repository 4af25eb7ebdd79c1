// The tree panel's collapse state: the operator's switch (1020) and the
// automatic collapse while the camera view is shown. A tree the operator
// collapsed stays collapsed through the camera view; an expanded one is
// collapsed for the camera and expanded again afterwards.
#pragma once

namespace mainlayout {

struct TreeState {
  bool collapsed = false;     // m_bTreeCollapsed: the operator's choice
  bool panelNarrow = false;   // the panel is 2 pixels wide
  bool switchVisible = true;  // the switch button is shown
};

// The switch: flips the panel and the flag together.
TreeState ToggleTree(TreeState s);
// Entering the camera view: hides the switch, narrows an expanded panel but
// keeps the flag clear so that the way back re-expands it.
TreeState CollapseTreeForCamera(TreeState s);
// Leaving the camera view: shows the switch and re-expands a panel the
// operator had not collapsed.
TreeState RestoreTreeAfterCamera(TreeState s);

}  // namespace mainlayout
