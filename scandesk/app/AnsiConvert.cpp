#include "app/AnsiConvert.h"

#include "win/codepage.h"

bool CStringToAnsi(std::u16string text, char* buffer, unsigned size) {
  const int needed = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (needed != 0 && size < static_cast<unsigned>(needed)) return true;
  // A needed size of 0 (the conversion refused to measure) still tries.
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, static_cast<int>(size), nullptr,
                      nullptr);
  return false;
}
