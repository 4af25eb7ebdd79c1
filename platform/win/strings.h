// Text helpers: UTF-8, UTF-16 and wide (UTF-32) conversions and printf-style
// formatting with the wide-printf conventions the system was written for.
//
// Texts inside the programs are UTF-16 (std::u16string); the system code page
// for 8-bit paths and files is UTF-8. Malformed input never fails a
// conversion: each bad sequence becomes U+FFFD.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "win/types.h"

namespace win {

VX_EXPORT std::u16string Utf8ToUtf16(std::string_view utf8);
VX_EXPORT std::string Utf16ToUtf8(std::u16string_view utf16);
// The same conversions appended to a string the caller sized. The first
// tells whether it appended a U+FFFD (for a bad sequence, or one the text
// held).
VX_EXPORT bool AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out);
VX_EXPORT void AppendUtf16AsUtf8(std::u16string_view utf16, std::string& out);
VX_EXPORT std::wstring Utf16ToWide(std::u16string_view utf16);
VX_EXPORT std::u16string WideToUtf16(std::wstring_view wide);
VX_EXPORT std::wstring Utf8ToWide(std::string_view utf8);
VX_EXPORT std::string WideToUtf8(std::wstring_view wide);
VX_EXPORT std::u32string Utf8ToUtf32(std::string_view utf8);
VX_EXPORT std::string Utf32ToUtf8(std::u32string_view utf32);

// One code point at a time: DecodeUtf8 reads the one at utf8[i] and moves i
// past it (a bad sequence gives U+FFFD and moves one byte); AppendUtf8 writes
// one (a surrogate or a value above U+10FFFF as U+FFFD).
VX_EXPORT char32_t DecodeUtf8(std::string_view utf8, size_t& i);
VX_EXPORT void AppendUtf8(std::string& out, char32_t cp);
// The same reading, strict: no value for a bad sequence (i moves one byte
// past it, as above) or for i at the end (i stays), so that a caller tells a
// bad sequence from a U+FFFD the text holds.
VX_EXPORT std::optional<char32_t> DecodeUtf8Strict(std::string_view utf8, size_t& i);
// Whether the whole text is well-formed UTF-8 (no truncated or overlong
// sequence, stray continuation byte, surrogate or value above U+10FFFF).
VX_EXPORT bool IsValidUtf8(std::string_view utf8);
// The code point of a text that is exactly one well-formed code point.
VX_EXPORT std::optional<char32_t> SoleCodePoint(std::string_view utf8);

// Decimal integer at the start of a text, after blanks, with an optional sign;
// 0 when the text does not start with a number (as _wtoi does).
VX_EXPORT int ParseInt(std::u16string_view text);

// Formats like the wide printf of the original platform: %s and %c take wide
// strings and characters (%hs a narrow UTF-8 string). Never fails: a format
// the C library refuses gives the format text itself.
VX_EXPORT std::wstring FormatWideV(const wchar_t* format, va_list args);
VX_EXPORT std::wstring FormatWideC(const wchar_t* format, ...);

namespace detail {

// Argument adaptation for Format: every string type becomes a wide string so
// that one %s serves them all; everything else passes as it is.
template <class T>
auto AdaptArg(const T& v) {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view> ||
                std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
    return Utf16ToWide(std::u16string_view(v));
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                       std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    return Utf8ToWide(std::string_view(v));
  } else if constexpr (std::is_same_v<U, std::wstring_view>) {
    return std::wstring(v);
  } else if constexpr (std::is_same_v<U, std::wstring>) {
    return static_cast<const wchar_t*>(v.c_str());
  } else {
    return v;
  }
}

template <class T>
auto PassArg(const T& v) {
  if constexpr (std::is_same_v<T, std::wstring>)
    return v.c_str();
  else
    return v;
}

}  // namespace detail

// Type-safe front of FormatWideC: accepts std::u16string, std::string (UTF-8),
// std::wstring and C strings of each for %s.
template <class... Args>
std::wstring Format(const wchar_t* format, const Args&... args) {
  auto adapted = std::make_tuple(detail::AdaptArg(args)...);
  return std::apply(
      [format](const auto&... a) { return FormatWideC(format, detail::PassArg(a)...); },
      adapted);
}

}  // namespace win
