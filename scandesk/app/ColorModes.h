// The five colour-mode labels of the main window: control, colour code (as
// the page record's ColorMode and the busy dialog's colour job use it) and
// the log line written after the job.
#pragma once

#include "win/types.h"

namespace colormode {

struct Entry {
  int control;
  int code;
  const wchar_t* logLine;
};

// In label order: colour, grey, black-white, remove background,
// white-paper seal.
inline constexpr Entry kEntries[5] = {
    {1017, 1, L"ClrMode_clr domodual over"},      {1079, 2, L"ClrMode_gray domodual over"},
    {1080, 3, L"ClrMode_bw domodual over"},       {1081, 6, L"ClrMode_RemoveBG domodual over"},
    {1082, 5, L"ClrMode_bzyz domodual over"},
};

// The entry of a label command, or null.
constexpr const Entry* ForControl(int control) {
  for (const Entry& e : kEntries)
    if (e.control == control) return &e;
  return nullptr;
}
// The entry of a colour code, or null (codes 0 and 4 light no label).
constexpr const Entry* ForCode(int code) {
  for (const Entry& e : kEntries)
    if (e.code == code) return &e;
  return nullptr;
}

}  // namespace colormode
