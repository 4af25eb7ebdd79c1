// Selection, walk start and block replacement on a layout tree.
#include "layout/LayoutTree.h"

#include <utility>

namespace ocr {

bool SelectChild(CRectRoot& node, int index) {
  if (index < 0 || index >= node.GetCount()) return false;
  // Child gives null for -1, so a node without a selection skips this step.
  if (CRectRoot* previous = node.Child(node.selected)) ClearSelection(*previous);
  node.selected = index;
  return true;
}

CRectRoot* FirstChild(CRectRoot& root) {
  root.cursor = 0;
  return root.Child(0);
}

CRectRoot* ReplaceWithTextBlock(CRectRoot& root, CRectRoot* child) {
  const int index = root.IndexOf(child);
  if (index < 0) return nullptr;
  // Made before Replace, while `child` can still supply its rectangle; a null result leaves the
  // tree as it was.
  std::unique_ptr<CRectRoot> block = root.CreateChild(*child, kKindHorizontalText);
  if (!block) return nullptr;
  // Taken now because the move below empties `block`.
  CRectRoot* added = block.get();
  std::unique_ptr<CRectRoot> old = root.Replace(index, std::move(block));
  old->Clear();
  old.reset();
  root.selected = index;
  return added;
}

}  // namespace ocr
