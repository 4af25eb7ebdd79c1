// The registry stand-in: one per-user INI file,
// $XDG_CONFIG_HOME/vellox/registry.ini, read by both programs.
//
//   [HKEY_CURRENT_USER\Software\Vellox\Vellox Book Scanner]
//   Language=English
//
// Sections name keys (matched ignoring ASCII case, as registry keys are);
// values are UTF-8 strings and come back as UTF-16 REG_SZ data. A write
// changes only its own line (or adds it) and replaces the file atomically;
// the scanner writes the language the booth reads.
#pragma once

#include <string>

#include "win/types.h"

struct RegistryKey;
using HKEY = RegistryKey*;

VX_EXPORT extern const HKEY HKEY_CURRENT_USER;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens a sub-key that exists in the file (write access is granted but there
// is nothing to write through it).
VX_EXPORT LONG RegOpenKeyEx(HKEY parent, const WCHAR* subKey, DWORD options, DWORD access,
                            HKEY* result);
// Copies the value as UTF-16 with its terminating zero into data; cbData is
// the buffer size in bytes on entry and the value's size on return. A buffer
// too small gives ERROR_MORE_DATA and leaves data untouched.
VX_EXPORT LONG RegQueryValueEx(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type,
                               BYTE* data, DWORD* cbData);
VX_EXPORT LONG RegCloseKey(HKEY key);
// Opens the sub-key, adding its section to the file when it is missing;
// disposition (may be null) tells which.
VX_EXPORT LONG RegCreateKeyEx(HKEY parent, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options,
                              DWORD access, void* security, HKEY* result, DWORD* disposition);
// Sets a REG_SZ value: data is UTF-16, cbData bytes, up to its first zero.
// A value holding a line break is refused (ERROR_INVALID_PARAMETER); a file
// that cannot be written gives ERROR_ACCESS_DENIED.
VX_EXPORT LONG RegSetValueEx(HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type, const BYTE* data,
                             DWORD cbData);

namespace win {
// Path of the INI file behind the registry.
VX_EXPORT std::string RegistryFilePath();
}  // namespace win
