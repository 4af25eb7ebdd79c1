// Scratch records of the classifier front, ordered by their key.
#pragma once

#include <cstdint>

struct LatinTriple {
  int32_t key;  // distance
  int32_t index;
  int32_t model;  // -1: adaptive prototype
};

// Brings the k smallest keys of records 0..n-1 to 0..k-1 (nothing when k <= 0
// or k > n - 1).
void Latin_SelectTriples(LatinTriple* table, int k, int n);
// Sorts records first..last (inclusive) by ascending key.
void Latin_SortTriples(LatinTriple* table, int first, int last);
