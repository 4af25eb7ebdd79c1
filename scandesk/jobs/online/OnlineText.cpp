/*
 * Form-encodes bytes for requests and converts text between the system code page, UTF-8 and
 * UTF-16. The 8-bit conversions go through UTF-16 in two steps.
 */
#include "jobs/online/OnlineText.h"

#include "win/codepage.h"

namespace online {

std::unique_ptr<char[]> UrlEncode(const unsigned char* bytes, int length, int* encodedLength) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (length < 0 || bytes == nullptr) length = 0;
  // In the worst case each byte grows to three; the cast keeps the product out of int arithmetic.
  auto out = std::make_unique<char[]>(3 * static_cast<size_t>(length) + 1);
  size_t n = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = bytes[i];
    if (c == ' ') {
      out[n++] = '+';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_') {
      out[n++] = static_cast<char>(c);
    } else {
      // High half first: "~" is 0x7E and becomes "%7E".
      out[n++] = '%';
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 0x0F];
    }
  }
  out[n] = '\0';
  if (encodedLength != nullptr) *encodedLength = static_cast<int>(n);
  return out;
}

std::string UrlEncoded(std::string_view bytes) {
  int n = 0;
  auto buf = UrlEncode(reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<int>(bytes.size()), &n);
  // Built from the reported length, so the terminator is not searched for.
  return std::string(buf.get(), static_cast<size_t>(n));
}

std::string AnsiToUtf8(const std::string& ansi) {
  return win::FromUtf16(win::ToUtf16(ansi, CP_ACP), CP_UTF8);
}

std::string Utf8ToAnsi(const char* utf8) {
  // A null pointer must not reach the string conversion below, which would read through it.
  if (utf8 == nullptr) return {};
  return win::FromUtf16(win::ToUtf16(utf8, CP_UTF8), CP_ACP);
}

std::u16string AnsiToWide(std::string_view ansi) { return win::ToUtf16(ansi, CP_ACP); }
std::string WideToAnsi(std::u16string_view wide) { return win::FromUtf16(wide, CP_ACP); }

}  // namespace online
