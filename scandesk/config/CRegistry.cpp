// CRegistry over the registry stand-in.
#include "config/CRegistry.h"

#include <cstring>

// Wraps one registry handle: Open moves it from the root to a sub-key, ReadString queries values
// through it, and Close releases it.
bool CRegistry::Open(const std::u16string& subKey) {
  HKEY opened = nullptr;
  if (RegOpenKeyEx(key_, subKey.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return false;
  key_ = opened;
  return true;
}

bool CRegistry::ReadString(const std::u16string& valueName, std::u16string& out) {
  // 200 bytes: 99 UTF-16 units and the terminator.
  BYTE buffer[200] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  // A value too long for the buffer makes the query fail, so it is refused instead of cut short.
  if (RegQueryValueEx(key_, valueName.c_str(), nullptr, &type, buffer, &size) != ERROR_SUCCESS)
    return false;
  char16_t units[100] = {};
  std::memcpy(units, buffer, sizeof buffer);
  out.assign(units);
  return true;
}

// Clearing the handle lets the destructor call this again without harm.
void CRegistry::Close() {
  if (key_ != nullptr) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}
