// zoner exports: cell finding on a table bitmap and freeing its result.
#include "engines/zoner/zoner.h"

extern "C" {

VX_EXPORT ZonerTable* ZonerTableOp3(uint8_t*, int32_t, int32_t, int32_t, ZonerTable** result) {
  if (result) *result = nullptr;
  return nullptr;
}

VX_EXPORT void ZonerTableOp5(ZonerTable** result) {
  if (result == nullptr || *result == nullptr) return;
  ZonerTable* t = *result;
  for (int r = 0; r < t->rows; ++r) delete[] t->cells[r];
  delete[] t->cells;
  delete[] t->cellCounts;
  delete t;
  *result = nullptr;
}

}  // extern "C"
