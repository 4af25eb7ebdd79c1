/*
 * Collects boxes into chains, ordered from top to bottom, that each follow one line of text across
 * vertical strips. Boxes of one strip share the same left value and are added through
 * Layout_AddBoxToChains, which compares their height position with the chain centres. Those
 * centres change only in Layout_SetChainCentres, so it has to run after a strip for the next one
 * to be matched against it. Chains own their boxes, and Layout_FreeBoxChains deletes both.
 */
#include "layout/BoxChains.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bizcardx/Card50.h"

// New slots start as null. On failure the array keeps its old items and capacity; the limit is
// INT16_MAX because the counters are 16-bit.
int32_t Layout_PtrArrayGrow(LayoutPtrArray* array, int n) {
  if (n <= 0) n = std::max<int>(array->growBy, 1);
  const int capacity = array->capacity + n;
  if (capacity > INT16_MAX) return kCardNoMemory;
  auto* items = new (std::nothrow) void*[capacity]();
  if (items == nullptr) return kCardNoMemory;
  if (array->items != nullptr) {
    std::memcpy(items, array->items, sizeof(void*) * array->count);
    delete[] array->items;
  }
  array->items = items;
  array->capacity = static_cast<int16_t>(capacity);
  return 0;
}

int32_t Layout_PtrArrayAppend(LayoutPtrArray* array, void* item) {
  if (array->count >= array->capacity) {
    const int32_t rc = Layout_PtrArrayGrow(array, array->growBy);
    if (rc != 0) return rc;
  }
  array->items[array->count++] = item;
  return 0;
}

// Inserting inside the array shifts the tail up by one. Inserting past the end fills the hole with
// nulls: with count 3 and index 6, slots 3 to 5 become null and count becomes 7.
int32_t Layout_PtrArrayInsert(LayoutPtrArray* array, int index, void* item) {
  if (index < 0) return kCardBadArgument;
  const int need = index < array->count ? array->count + 1 : index + 1;
  if (need > INT16_MAX) return kCardNoMemory;
  if (need > array->capacity) {
    const int32_t rc =
        Layout_PtrArrayGrow(array, std::max<int>(need - array->capacity, array->growBy));
    if (rc != 0) return rc;
  }
  if (index < array->count) {
    std::memmove(array->items + index + 1, array->items + index,
                 sizeof(void*) * (array->count - index));
    ++array->count;
  } else {
    for (int i = array->count; i < index; ++i) array->items[i] = nullptr;
    array->count = static_cast<int16_t>(index + 1);
  }
  array->items[index] = item;
  return 0;
}

void Layout_PtrArrayRelease(LayoutPtrArray* array) {
  delete[] array->items;
  array->items = nullptr;
  array->count = 0;
  array->capacity = 0;
}

// Meant for a chain that holds no item array yet, as the pointer is overwritten without a release.
int32_t Layout_InitBoxChain(BoxChain* chain) {
  chain->boxes = {nullptr, 20, 0, 0};
  chain->centre = kChainCentreUnset;
  chain->bounds = {0, 0, 0, 0};
  return Layout_PtrArrayGrow(&chain->boxes, 20);
}

namespace {

CardBox* BoxAt(const BoxChain* chain, int i) { return static_cast<CardBox*>(chain->boxes.items[i]); }
BoxChain* ChainAt(const LayoutPtrArray* chains, int k) {
  return static_cast<BoxChain*>(chains->items[k]);
}

// The chain's last box that is not from the strip starting at left; a chain
// opened in this strip has only such boxes, and its first box stands in.
const CardBox* ReferenceBox(const BoxChain* chain, int left) {
  for (int i = chain->boxes.count - 1; i >= 0; --i)
    if (BoxAt(chain, i)->left != left) return BoxAt(chain, i);
  return BoxAt(chain, 0);
}

int32_t OpenChain(LayoutPtrArray* chains, CardBox* box, int at) {
  auto* chain = new (std::nothrow) BoxChain{};
  if (chain == nullptr) return kCardNoMemory;
  int32_t rc = Layout_InitBoxChain(chain);
  if (rc == 0) rc = Layout_PtrArrayAppend(&chain->boxes, box);
  if (rc == 0) {
    chain->bounds = *box;
    rc = at < 0 ? Layout_PtrArrayAppend(chains, chain) : Layout_PtrArrayInsert(chains, at, chain);
  }
  // Only the chain is undone on failure. The box still belongs to the caller, and passes to the
  // chain only on success.
  if (rc != 0) {
    Layout_PtrArrayRelease(&chain->boxes);
    delete chain;
  }
  return rc;
}

int32_t Join(BoxChain* chain, CardBox* box) {
  const int32_t rc = Layout_PtrArrayAppend(&chain->boxes, box);
  // The bounds grow only once the box is stored, so a failed append leaves them matching the
  // chain's content.
  if (rc == 0) {
    CardBox& u = chain->bounds;
    u.left = std::min(u.left, box->left);
    u.top = std::min(u.top, box->top);
    u.right = std::max(u.right, box->right);
    u.bottom = std::max(u.bottom, box->bottom);
  }
  return rc;
}

}  // namespace

// Finds the first chain whose reference box reaches down to b, then joins it or the one after it,
// or opens a new chain in between to keep the vertical order. y is the position compared with the
// centres.
int32_t Layout_AddBoxToChains(LayoutPtrArray* chains, CardBox* b, int y) {
  if (chains == nullptr || b == nullptr) return kCardBadArgument;
  if (chains->count == 0) return OpenChain(chains, b, -1);
  const int count = chains->count;
  int k = 0;
  const CardBox* L = nullptr;
  for (; k < count; ++k) {
    L = ReferenceBox(ChainAt(chains, k), b->left);
    if (L->bottom >= b->top) break;
  }
  // The box lies below every chain. The last one then serves only for its height, and a new chain
  // is added at the end.
  if (k == count) L = ReferenceBox(ChainAt(chains, count - 1), b->left);
  const int hb = b->bottom - b->top + 1;
  const int hl = L->bottom - L->top + 1;
  const bool follows = k + 1 < count;
  int gap = 0;
  int c1 = 0;
  if (follows) {
    const BoxChain* next = ChainAt(chains, k + 1);
    gap = BoxAt(next, next->boxes.count - 1)->top - L->bottom + 1;
    c1 = next->centre;
  }
  if (k < count) {
    const int d = std::abs(y - ChainAt(chains, k)->centre);
    // Close enough means under half the larger height: with heights 20 and 24 the centre may be
    // off by at most 11. The following chain wins if its centre is nearer still.
    if (2 * d < std::max(hb, hl)) {
      const bool nextNearer = follows && std::abs(y - c1) < d;
      return Join(ChainAt(chains, nextNearer ? k + 1 : k), b);
    }
  }
  // There is no room for a separate line between the two chains, so the nearer one takes the box.
  // With L ending at 100, the next box starting at 110 and hb = 20, gap is 11 and below 17.
  if (follows && gap < hb - 3 && b->bottom > L->top) {
    const int d0 = std::abs(y - ChainAt(chains, k)->centre);
    const int d1 = std::abs(y - c1);
    return Join(ChainAt(chains, d1 < d0 ? k + 1 : k), b);
  }
  const int at = (k < count && (L->top + L->bottom) / 2 < b->bottom) ? k + 1 : k;
  return OpenChain(chains, b, at);
}

void Layout_SetChainCentres(LayoutPtrArray* chains) {
  for (int k = 0; k < chains->count; ++k) {
    BoxChain* chain = ChainAt(chains, k);
    if (chain == nullptr || chain->boxes.count == 0) continue;
    const int last = chain->boxes.count - 1;
    // Boxes at the end of the chain with the same left come from the newest strip. The centre is
    // the middle of that group: boxes 10-18 and 22-30 give (30 + 10) / 2 = 20. This relies on
    // their having been added from top to bottom.
    const CardBox* z = BoxAt(chain, last);
    int a = last;
    while (a > 0 && BoxAt(chain, a - 1)->left == z->left) --a;
    chain->centre = static_cast<int16_t>((z->bottom + BoxAt(chain, a)->top) / 2);
  }
}

// Boxes and chains must come from new and belong to one chain only, or they would be deleted
// twice. The chains array object itself stays with the caller, emptied and ready for reuse.
void Layout_FreeBoxChains(LayoutPtrArray* chains) {
  if (chains == nullptr) return;
  for (int k = 0; k < chains->count; ++k) {
    BoxChain* chain = ChainAt(chains, k);
    if (chain == nullptr) continue;
    for (int i = 0; i < chain->boxes.count; ++i) delete BoxAt(chain, i);
    Layout_PtrArrayRelease(&chain->boxes);
    delete chain;
  }
  Layout_PtrArrayRelease(chains);
}
