#include "CandidateTable.h"

#include <utility>

namespace {

// Partitions lo..hi around the record at lo, moving records into the hole it
// leaves; returns where the pivot lands.
int Partition(LatinTriple* t, int lo, int hi) {
  const LatinTriple pivot = t[lo];
  while (lo < hi) {
    while (lo < hi && t[hi].key >= pivot.key) --hi;
    if (lo < hi) t[lo++] = t[hi];
    while (lo < hi && t[lo].key <= pivot.key) ++lo;
    if (lo < hi) t[hi--] = t[lo];
  }
  t[lo] = pivot;
  return lo;
}

}  // namespace

void Latin_SortTriples(LatinTriple* table, int first, int last) {
  while (first < last) {
    const int p = Partition(table, first, last);
    if (p == first) {
      ++first;
    } else if (p == last) {
      --last;
    } else {
      Latin_SortTriples(table, first, p - 1);
      first = p + 1;
    }
  }
}

void Latin_SelectTriples(LatinTriple* table, int k, int n) {
  if (k <= 0 || n - 1 < k) return;
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    std::swap(table[lo], table[k]);
    const int p = Partition(table, lo, hi);
    if (p == k) return;
    if (p < k)
      lo = p + 1;
    else
      hi = p - 1;
  }
}
