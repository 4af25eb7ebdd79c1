// Code-page conversion between UTF-16 and the Windows code pages the system
// names, each backed by a glibc iconv converter (UTF-8, UTF-16 and UTF-32 by
// own code). The system "ANSI" code page is UTF-8.
//
// Conversions never fail on malformed input: a bad byte sequence becomes
// U+FFFD (UTF-8) or '?' (other code pages), and a character the target cannot hold becomes the default
// character, reported through usedDefaultChar where the code page allows it.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_MACCP = 2;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF7 = 65000;
inline constexpr UINT CP_UTF8 = 65001;

// Same shape as the Win32 calls: lengths are in units of the respective side;
// srcLen -1 means "up to and including the terminating zero". With dstLen 0
// the needed length is returned and nothing written. Returns 0 on failure
// (no converter, bad arguments, or a buffer too small: then nothing useful is
// left in dst).
VX_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen,
                                  WCHAR* dst, int dstLen);
VX_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen,
                                  char* dst, int dstLen, const char* defaultChar,
                                  BOOL* usedDefaultChar);
VX_EXPORT UINT GetACP();
VX_EXPORT UINT GetOEMCP();
// TRUE when this build can convert the code page.
VX_EXPORT BOOL IsValidCodePage(UINT codePage);

namespace win {

// The iconv name behind a code page, or null when there is no converter here.
VX_EXPORT const char* CodePageConverterName(UINT codePage);

// Code pages whose wide-to-multibyte conversion cannot report lost
// characters on the original platform (stateful and UTF encodings).
VX_EXPORT bool CodePageReportsLoss(UINT codePage);

// Convenience forms; a code page without a converter converts as the system
// code page (UTF-8).
VX_EXPORT std::u16string ToUtf16(std::string_view bytes, UINT codePage);
VX_EXPORT std::string FromUtf16(std::u16string_view text, UINT codePage,
                                bool* lostCharacters = nullptr);

}  // namespace win
