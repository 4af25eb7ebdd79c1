// Process, thread and clock queries.
#pragma once

#include "win/types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

VX_EXPORT DWORD GetCurrentProcessId();
// The kernel's thread id, as tools such as top show it.
VX_EXPORT DWORD GetCurrentThreadId();
VX_EXPORT void GetLocalTime(SYSTEMTIME* out);
// Milliseconds since boot (monotonic), wrapping at 2^32.
VX_EXPORT DWORD GetTickCount();
VX_EXPORT void Sleep(DWORD milliseconds);
