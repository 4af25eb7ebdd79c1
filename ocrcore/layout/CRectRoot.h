// CRectRoot: a layout node with owned children (the page root, its blocks and
// a table's cells derive from it). Children must lie inside their parent; the
// child array grows and shrinks in steps of 5 slots. Virtual operations keep
// the slot order 4 to 16 after CBox's three.
#pragma once

#include <memory>

#include "layout/CBox.h"
#include "layout/LayoutKind.h"

namespace ocr {

class CRectRoot : public CBox {
 public:
  // Edge bits of a hit test; 255 means inside, away from the edges.
  static constexpr int kEdgeTop = 1;
  static constexpr int kEdgeRight = 2;
  static constexpr int kEdgeBottom = 4;
  static constexpr int kEdgeLeft = 8;
  static constexpr int kHitInside = 255;
  static constexpr int kGrowStep = 5;

  explicit CRectRoot(const RECT& r, int kind = kKindRoot) : CBox(r), kind(kind) {}
  ~CRectRoot() override;

  // Slot 3: moves the node and, recursively, every child.
  void Offset(int dx, int dy) override;

  // Slot 4: removes the child at `cursor` when that index is valid.
  virtual void RemoveCurrent();
  // Slot 5: clears and deletes the child at `index`; false for a bad index.
  virtual bool RemoveAt(int index);
  // Slot 6: removes the children inside `r`; children overlapping `r` get
  // RemoveInside in turn.
  virtual void RemoveInside(const RECT& r);
  // Slot 7: edge bits, kHitInside or 0 (outside). `inner` and `edge` receive
  // the nodes the hit concerns; the caller initialises both (to null).
  virtual int HitTest(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance);
  // Slot 8: gives `child` the rectangle `r` when it stays inside this node.
  virtual bool MoveChild(CRectRoot* child, const RECT& r);
  // Slot 9: clips every child to this rectangle, removing children entirely
  // outside it, recursively.
  virtual void ClipChildren();
  // Slot 10: this node's edge bits, else the first child's non-zero EdgeHit
  // while the point is inside.
  virtual int EdgeHit(POINT pt, int tolerance);
  // Slot 11: resizing within a limit (only the page root allows it).
  virtual bool ResizeWithin(const RECT& r, const RECT& limit);
  // Slot 12: collision test of a new child; no node collides.
  virtual bool Collides(const RECT& r);
  // Slot 13: appends a child lying inside this node; it becomes selected.
  // Returns the child, or null when it was refused (the child is deleted).
  virtual CRectRoot* Append(std::unique_ptr<CRectRoot> child);
  // Slot 14: inserts at `index` (0 to count) under the same rule.
  virtual CRectRoot* InsertAt(std::unique_ptr<CRectRoot> child, int index);
  // Slot 15.
  virtual int GetCount() const { return count_; }
  // Slot 16: a new node of `kind` suitable as a child of this one, or null
  // when this node makes none of that kind.
  virtual std::unique_ptr<CRectRoot> CreateChild(const RECT& r, int kind);

  // The child at `index`, or null.
  CRectRoot* Child(int index) const {
    return index >= 0 && index < count_ ? children_[index].get() : nullptr;
  }
  int Capacity() const { return capacity_; }
  // Index of `child` among the children, or -1.
  int IndexOf(const CRectRoot* child) const;
  // Replaces the child at `index`, returning the old one.
  std::unique_ptr<CRectRoot> Replace(int index, std::unique_ptr<CRectRoot> child);
  // Deletes every child and frees the array.
  void DeleteChildren();

  // This node's own edge bits (no children asked).
  int EdgeBits(POINT pt, int tolerance) const;

  int selected = -1;  // selected child, -1 none
  int cursor = 0;     // iteration index of walks over the children
  int kind;           // LayoutKind bits
  int textLines = 0;  // text lines found in the block (recognition flow)

 protected:
  // Default HitTest of a node with children; `reportSelf` answers every hit
  // inside as this node (tables).
  int HitTestChildren(POINT pt, CRectRoot** inner, CRectRoot** edge, int tolerance,
                      bool reportSelf);
  void ClipTo(const RECT& r);

 private:
  // Takes the child at `index` out of the array without deleting it.
  std::unique_ptr<CRectRoot> Detach(int index);

  std::unique_ptr<std::unique_ptr<CRectRoot>[]> children_;
  int capacity_ = 0;
  int count_ = 0;
};

// Sets `selected` to -1 in `node` and in all its descendants.
void ClearSelection(CRectRoot& node);

}  // namespace ocr
