// Text helpers of the online OCR client: form encoding of request values
// and the conversions between the service's UTF-8 and the system code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace online {

// Form-encodes `length` bytes: a space becomes "+", A-Z a-z 0-9 "-" "." "_"
// stay, every other byte becomes "%" and two upper-case hex digits. The
// buffer holds 3 * length + 1 bytes and is zero-terminated; the encoded
// length goes through `encodedLength` when it is given. A negative length
// encodes nothing.
std::unique_ptr<char[]> UrlEncode(const unsigned char* bytes, int length,
                                  int* encodedLength = nullptr);
// The same for a string.
std::string UrlEncoded(std::string_view bytes);

// System code page <-> UTF-8, through UTF-16; invalid input is substituted,
// never an error.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const char* utf8);

// 8-bit system code page text to and from the UTF-16 of settings and Word.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);

}  // namespace online
