// How the monitors' threads reach their owner window: whether it exists,
// and a posted message. The window layer's functions, replaced in tests.
#pragma once

#include "win/types.h"

namespace hwkeys {

struct OwnerLink {
  BOOL (*isWindow)(HWND);
  BOOL (*post)(HWND, UINT, WPARAM, LPARAM);
};

OwnerLink WindowOwnerLink();

}  // namespace hwkeys
