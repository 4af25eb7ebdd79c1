/*
 * Allocates zeroed result nodes with calloc and frees whole chains, children before their parent.
 */
#include "recog/ResultNodes.h"

#include <cstdlib>

namespace sylla32 {
namespace {

// Negative means no limit; a positive count drops by one per requested node of whatever type, and
// at 0 requests return null.
long g_allowed = -1;

template <typename T>
T* NewNode() {
  if (g_allowed == 0) return nullptr;
  if (g_allowed > 0) --g_allowed;
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

template <typename T, typename F>
void FreeChain(T* node, F freeChildren) {
  while (node != nullptr) {
    // Read before the node is freed, as the link lies inside it.
    T* next = node->next;
    freeChildren(node);
    std::free(node);
    node = next;
  }
}

}  // namespace

_regioninfo* InitResultRegion() { return NewNode<_regioninfo>(); }
ResultLine* InitResultLine() { return NewNode<ResultLine>(); }
ResultChar* InitResultChar() { return NewNode<ResultChar>(); }

void FreeResultChars(ResultChar* ch) {
  FreeChain(ch, [](ResultChar*) {});
}

void FreeResultLines(ResultLine* line) {
  FreeChain(line, [](ResultLine* l) { FreeResultChars(l->first); });
}

void FreeResultRegions(_regioninfo* region) {
  FreeChain(region, [](_regioninfo* r) { FreeResultLines(r->first); });
}

void SetResultNodeAllocationLimit(long allowed) { g_allowed = allowed; }

}  // namespace sylla32
