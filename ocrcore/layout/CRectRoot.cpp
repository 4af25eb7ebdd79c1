// CRectRoot: child array, insertion, removal, hit tests and clipping of
// layout nodes.
#include "layout/CRectRoot.h"

#include <cstdlib>
#include <utility>

namespace ocr {

// Maintains the child array a layout node owns. Children hold page coordinates, not offsets from
// their parent, so a move is passed down the subtree. Insertion admits only a child that lies
// inside its parent. Single removals go through Detach, which repairs the selection and the
// cursor, and RemoveInside relies on that while it walks. Hit tests try a node's own edges before
// its children.
CRectRoot::~CRectRoot() { DeleteChildren(); }

void CRectRoot::DeleteChildren() {
  children_.reset();
  capacity_ = 0;
  count_ = 0;
  selected = -1;
  cursor = 0;
}

int CRectRoot::IndexOf(const CRectRoot* child) const {
  for (int i = 0; i < count_; ++i)
    if (children_[i].get() == child) return i;
  return -1;
}

void CRectRoot::Offset(int dx, int dy) {
  Move(dx, dy);
  for (int i = 0; i < count_; ++i) children_[i]->Offset(dx, dy);
}

void CRectRoot::RemoveCurrent() {
  if (cursor >= 0 && cursor < count_) RemoveAt(cursor);
}

std::unique_ptr<CRectRoot> CRectRoot::Detach(int index) {
  if (index < 0 || index >= count_) return nullptr;
  std::unique_ptr<CRectRoot> child = std::move(children_[index]);
  if (count_ == 1) {
    children_.reset();
    capacity_ = 0;
    count_ = 0;
    selected = -1;
    if (cursor >= index) --cursor;
    return child;
  }
  const int remaining = count_ - 1;
  // With steps of five, an array of 10 slots and 6 children shrinks to 5 when one goes, as 10 - 5
  // >= 5; the survivors then fill it exactly.
  if (capacity_ - kGrowStep >= remaining) {
    // Five slots would stand empty: shrink the array by one step.
    auto smaller = std::make_unique<std::unique_ptr<CRectRoot>[]>(capacity_ - kGrowStep);
    for (int i = 0, j = 0; i < count_; ++i)
      if (i != index) smaller[j++] = std::move(children_[i]);
    children_ = std::move(smaller);
    capacity_ -= kGrowStep;
  } else {
    for (int i = index; i < remaining; ++i) children_[i] = std::move(children_[i + 1]);
  }
  count_ = remaining;
  // The selection and the walk keep pointing at the same children; a removed
  // selected child passes the selection to its successor (or predecessor).
  if (selected > index || selected >= count_) --selected;
  // A cursor on the removed child steps back, to -1 for index 0, so the ++cursor in RemoveInside
  // lands on the successor instead of skipping it.
  if (cursor >= index) --cursor;
  return child;
}

bool CRectRoot::RemoveAt(int index) {
  std::unique_ptr<CRectRoot> child = Detach(index);
  if (!child) return false;
  child->Clear();
  return true;
}

std::unique_ptr<CRectRoot> CRectRoot::Replace(int index, std::unique_ptr<CRectRoot> child) {
  if (index < 0 || index >= count_ || !child) return nullptr;
  std::swap(children_[index], child);
  return child;
}

void CRectRoot::RemoveInside(const RECT& r) {
  const CRect area(r);
  for (cursor = 0; cursor < count_; ++cursor) {
    CRectRoot* child = children_[cursor].get();
    // A child wholly inside goes with its subtree; one that only overlaps stays and is searched
    // for smaller parts to remove.
    if (area.Contains(*child))
      RemoveCurrent();
    else if (area.Overlaps(*child))
      child->RemoveInside(r);
  }
  cursor = 0;
}

// Adds at most one of top and bottom to at most one of left and right: for a node at 0..100 and
// tolerance 3, the point (2, -1) gives kEdgeTop + kEdgeLeft. When both sides are within reach, top
// and left win.
int CRectRoot::EdgeBits(POINT pt, int tolerance) const {
  const bool acrossX = pt.x >= left - tolerance && pt.x <= right + tolerance;
  const bool acrossY = pt.y >= top - tolerance && pt.y <= bottom + tolerance;
  int bits = 0;
  if (acrossX) {
    if (std::abs(pt.y - top) <= tolerance)
      bits = kEdgeTop;
    else if (std::abs(pt.y - bottom) <= tolerance)
      bits = kEdgeBottom;
  }
  if (acrossY) {
    if (std::abs(pt.x - left) <= tolerance)
      bits += kEdgeLeft;
    else if (std::abs(pt.x - right) <= tolerance)
      bits += kEdgeRight;
  }
  return bits;
}

int CRectRoot::HitTestChildren(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance,
                               bool reportSelf) {
  if (const int bits = EdgeBits(pt, tolerance); bits != 0) {
    if (edge) *edge = this;
    ClearSelection(*this);
    return bits;
  }
  if (!Contains(pt)) {
    ClearSelection(*this);
    return 0;
  }
  for (int i = 0; i < count_; ++i) {
    CRectRoot* childInner = nullptr;
    CRectRoot* childEdge = nullptr;
    const int hit = children_[i]->HitTest(pt, &childInner, &childEdge, tolerance);
    // The first child that answers ends the search, so array order decides between overlapping
    // children.
    if (hit == 0) continue;
    selected = i;
    // Here the child search only sets the selection, and this node is reported as inner.
    if (reportSelf) break;
    if (hit == kHitInside) {
      // The child is the node the point picks; this node contains it.
      if (edge) *edge = childInner;
      if (inner) *inner = this;
    } else {
      if (edge) *edge = childEdge;
      if (inner && childInner) *inner = childInner;
    }
    return hit;
  }
  if (inner) *inner = this;
  return kHitInside;
}

int CRectRoot::HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance) {
  return HitTestChildren(pt, inner, edge, tolerance, false);
}

bool CRectRoot::MoveChild(CRectRoot* child, const RECT& r) {
  // IndexOf compares addresses only, so a pointer that is no child, null included, is refused
  // before it is followed.
  if (IndexOf(child) < 0 || !Contains(r)) return false;
  child->SetRect(r);
  return true;
}

// Needs overlapping rectangles: 0..10 cut to 20..30 would give left 20 and right 10. ClipChildren
// tests Overlaps first.
void CRectRoot::ClipTo(const RECT& r) {
  left = std::max(left, r.left);
  top = std::max(top, r.top);
  right = std::min(right, r.right);
  bottom = std::min(bottom, r.bottom);
}

void CRectRoot::ClipChildren() {
  for (int i = 0; i < count_;) {
    CRectRoot* child = children_[i].get();
    if (!Overlaps(*child)) {
      // The successor moves into slot i, so i stays.
      RemoveAt(i);
      continue;
    }
    // The child is cut before its own children, which are then tested against its new rectangle.
    child->ClipTo(*this);
    child->ClipChildren();
    ++i;
  }
}

int CRectRoot::EdgeHit(POINT pt, int tolerance) {
  if (const int bits = EdgeBits(pt, tolerance); bits != 0) return bits;
  if (!Contains(pt)) return 0;
  for (int i = 0; i < count_; ++i)
    if (const int bits = children_[i]->EdgeHit(pt, tolerance); bits != 0) return bits;
  return 0;
}

bool CRectRoot::ResizeWithin(const RECT&, const RECT&) { return false; }

bool CRectRoot::Collides(const RECT&) { return false; }

CRectRoot* CRectRoot::Append(std::unique_ptr<CRectRoot> child) {
  return InsertAt(std::move(child), count_);
}

CRectRoot* CRectRoot::InsertAt(std::unique_ptr<CRectRoot> child, int index) {
  // A refused child is destroyed with the parameter, so the caller must not use it after a null
  // result. An index equal to count_ appends.
  if (!child || index < 0 || index > count_ || !Contains(*child) || Collides(*child))
    return nullptr;
  if (count_ == capacity_) {
    auto larger = std::make_unique<std::unique_ptr<CRectRoot>[]>(capacity_ + kGrowStep);
    for (int i = 0; i < count_; ++i) larger[i] = std::move(children_[i]);
    children_ = std::move(larger);
    capacity_ += kGrowStep;
  }
  for (int i = count_; i > index; --i) children_[i] = std::move(children_[i - 1]);
  children_[index] = std::move(child);
  ++count_;
  selected = index;
  return children_[index].get();
}

std::unique_ptr<CRectRoot> CRectRoot::CreateChild(const RECT& r, int kind) {
  return std::make_unique<CRectRoot>(r, kind);
}

void ClearSelection(CRectRoot& node) {
  node.selected = -1;
  for (int i = 0; i < node.GetCount(); ++i) ClearSelection(*node.Child(i));
}

}  // namespace ocr
