/*
 * Puts positions a and b of an array in sorted place by partitioning around the value at the
 * wanted position, and leaves the array alone when the arguments are out of range.
 */
#include "SelectKth.h"

#include <utility>

namespace {

// Hoare partitioning until position k holds its sorted value.
void SelectPosition(int16_t* v, int lo, int hi, int k) {
  while (lo < hi) {
    const int16_t pivot = v[k];
    int i = lo;
    int j = hi;
    do {
      while (v[i] < pivot) ++i;
      while (v[j] > pivot) --j;
      if (i <= j) {
        std::swap(v[i], v[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (k <= j) {
      hi = j;
    } else if (k >= i) {
      lo = i;
    } else {
      return;
    }
  }
}

}  // namespace

void SelectKthShort(int16_t* values, int n, int a, int b) {
  if (values == nullptr || n < 1 || a < 0 || b < a || b > n - 1) return;
  // The second search needs only one side of the first: n = 10, a = 6, b = 8 places a, then
  // searches 6..9 instead of 0..8.
  if (a > n - b) {
    SelectPosition(values, 0, n - 1, a);
    SelectPosition(values, a, n - 1, b);
  } else {
    SelectPosition(values, 0, n - 1, b);
    SelectPosition(values, 0, b, a);
  }
}
