// Message boxes raised inside libraries. The GUI installs a hook that shows
// a modal dialog and blocks until it is answered; without one (tests, tools,
// headless callers) the box goes to stderr and is answered with its default
// button.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_TYPEMASK = 0x0F;
inline constexpr UINT MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

VX_EXPORT int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
VX_EXPORT int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

namespace win {

// Receives every box: owner, text, caption (UTF-16) and type; returns the
// button pressed. Called on the thread that raised the box.
using MessageBoxHook =
    std::function<int(HWND, const std::u16string&, const std::u16string&, UINT)>;

// Installs (or with an empty function removes) the hook; returns the old one.
VX_EXPORT MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace win
