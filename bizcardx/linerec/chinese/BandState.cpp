#include "linerec/chinese/BandState.h"

#include <new>

#include "card/Card50.h"

ChineseBandState* Card_Band = nullptr;
int Card_BitmapStride = 0;

int32_t Card_AllocLineBuffers() {
  Card_FreeLineBuffers();
  Card_Band = new (std::nothrow) ChineseBandState{};
  if (Card_Band == nullptr) return kCardNoMemory;
  Card_Band->direction = 'H';
  return 0;
}

int32_t Card_FreeLineBuffers() {
  delete Card_Band;
  Card_Band = nullptr;
  return 0;
}
