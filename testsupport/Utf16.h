// The tests' UTF-8 literals as the program's UTF-16 strings, and back.
#pragma once

#include <string>
#include <string_view>

#include "win/strings.h"

inline std::u16string U(std::string_view utf8) { return win::Utf8ToUtf16(utf8); }
inline std::string U8(std::u16string_view text) { return win::Utf16ToUtf8(text); }
