/*
 * Works out the tree's next state from a copy of the current one; applying it to the widgets is
 * left to the caller.
 */
#include "app/TreeSwitch.h"

namespace mainlayout {

TreeState ToggleTree(TreeState s) {
  if (s.collapsed) {
    s.panelNarrow = false;
    s.collapsed = false;
  } else {
    s.panelNarrow = true;
    s.collapsed = true;
  }
  return s;
}

TreeState CollapseTreeForCamera(TreeState s) {
  s.switchVisible = false;
  if (!s.collapsed) {
    s = ToggleTree(s);
    s.switchVisible = false;
    s.collapsed = false;
  }
  return s;
}

TreeState RestoreTreeAfterCamera(TreeState s) {
  s.switchVisible = true;
  if (!s.collapsed) {
    // Set so that ToggleTree takes its expanding branch and clears both flags.
    s.collapsed = true;
    s = ToggleTree(s);
  }
  return s;
}

}  // namespace mainlayout
