/*
 * Builds and edits the doubly linked region lists of the layout stages, and picks row or column
 * profiles to suit a line direction. A chain owns its regions until Release or TakeAll moves them
 * on, while the free functions edit a list through its head pointer alone. A chain edited that way
 * therefore has to be adopted again before its tail and count are used. ReplaceRegion joins both
 * sides by splicing a released chain into a plain list.
 */
#include "layout/RegionLists.h"

namespace layout {

int CountRegions(const LayoutRegion* head) {
  int n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

void RegionChain::Append(LayoutRegion* r) {
  r->prev = tail;
  r->next = nullptr;
  if (tail != nullptr) {
    tail->next = r;
  } else {
    head = r;
  }
  tail = r;
  ++count;
}

LayoutRegion* RegionChain::Add(const CardBox& box, int direction) {
  LayoutRegion* r = Layout_NewRegion();
  if (r == nullptr) return nullptr;
  r->SetBox(box);
  r->direction = direction;
  Append(r);
  return r;
}

LayoutRegion* RegionChain::Release() {
  LayoutRegion* h = head;
  head = tail = nullptr;
  count = 0;
  return h;
}

// An empty list gives null ends and a count of 0; otherwise the walk finds the last region and
// counts on the way.
void RegionChain::Adopt(LayoutRegion* list) {
  head = tail = list;
  count = list != nullptr ? 1 : 0;
  while (tail != nullptr && tail->next != nullptr) {
    tail = tail->next;
    ++count;
  }
}

// Regions are taken from the front, so their order is kept. Unlink updates just the head of other,
// hence the reset of tail and count at the end.
void RegionChain::TakeAll(RegionChain* other) {
  while (other->head != nullptr) {
    LayoutRegion* r = other->head;
    Unlink(&other->head, r);
    Append(r);
  }
  other->tail = nullptr;
  other->count = 0;
}

LayoutRegion* ReplaceRegion(LayoutRegion** head, LayoutRegion* region, RegionChain* parts) {
  // The successor must be read first, because region is freed on either path.
  LayoutRegion* after = region->next;
  if (parts->head == nullptr) {
    Layout_DropRegion(head, region);
  } else {
    Layout_SpliceRegions(head, region, parts->Release());
  }
  return after;
}

void Unlink(LayoutRegion** head, LayoutRegion* r) {
  if (r->prev != nullptr) r->prev->next = r->next;
  if (r->next != nullptr) r->next->prev = r->prev;
  if (*head == r) *head = r->next;
  // The links are cleared last, after both neighbours and the head have been updated from them.
  r->prev = r->next = nullptr;
}

void InsertAfter(LayoutRegion** head, LayoutRegion* after, LayoutRegion* r) {
  if (after == nullptr) {
    r->prev = nullptr;
    r->next = *head;
    if (*head != nullptr) (*head)->prev = r;
    *head = r;
    return;
  }
  r->prev = after;
  r->next = after->next;
  if (after->next != nullptr) after->next->prev = r;
  after->next = r;
}

}  // namespace layout

#include "Profiles.h"

namespace layout {

RunList::~RunList() { Layout_FreeRuns(&head); }

void TightenToInk(const uint8_t* img, int width, CardBox* b) {
  int empty = 1;
  const CardBox t = Layout_TightenBox(img, width, *b, 0, &empty);
  if (!empty) *b = t;
}

// Lines of direction 1 stand side by side, so columns separate them; for other directions rows do.
int32_t RunsAcross(const uint8_t* img, int width, int d, const CardBox& box, int mode,
                   ProfileRun** runs, int16_t* count) {
  return d == 1 ? Layout_ColumnRuns(img, width, box, mode, runs, count)
                : Layout_RowRuns(img, width, box, mode, runs, count);
}

int32_t RunsAlong(const uint8_t* img, int width, int d, const CardBox& box, int mode,
                  ProfileRun** runs, int16_t* count) {
  return d == 1 ? Layout_RowRuns(img, width, box, mode, runs, count)
                : Layout_ColumnRuns(img, width, box, mode, runs, count);
}

}  // namespace layout
