/*
 * Grows one box in place until it covers another, and picks the larger or smaller of two integers.
 */
#include "Containers.h"

void Latin_BoxUnion(LatinBox* a, const LatinBox* b) {
  if (b->left < a->left) a->left = b->left;
  if (b->top < a->top) a->top = b->top;
  if (b->right > a->right) a->right = b->right;
  if (b->bottom > a->bottom) a->bottom = b->bottom;
}

int32_t Latin_MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Latin_MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
