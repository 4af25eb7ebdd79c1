// Operations on a layout tree that work across node classes: selection,
// iteration start and turning a block into a plain text block.
#pragma once

#include "layout/CRectRoot.h"

namespace ocr {

// Makes `index` the selected child after clearing the selection below the
// previously selected one. False for an index outside the children.
bool SelectChild(CRectRoot& node, int index);
// Resets the walk: `cursor` 0; the first child or null.
CRectRoot* FirstChild(CRectRoot& root);
// Replaces `child` of `root` by a new kind-1 text block of the same
// rectangle, deletes the old child and selects the new one. The new block,
// or null when `child` is not a child of `root`.
CRectRoot* ReplaceWithTextBlock(CRectRoot& root, CRectRoot* child);

}  // namespace ocr
