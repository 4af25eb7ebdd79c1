/*
 * Converts text between UTF-8, UTF-16, UTF-32 and wide strings, and also holds a lenient integer
 * parser and a wide printf. Most converters loop over a decoder that takes one code point from the
 * input, an encoder that appends one, or both; UTF-8 to UTF-16 and back have buffered loops of
 * their own with fast paths for ASCII. Malformed input does not stop a conversion but turns into
 * U+FFFD, while the strict functions report it instead.
 */
#include "win/strings.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace win {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Overlong forms, surrogates and values above U+10FFFF are malformed and
// consume one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  // Needs i < s.size(), as this byte is read unchecked. Every path moves i on by at least one, so
  // loops over a text end.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  // The lead byte tells how many bytes follow, and `min` is the smallest value that needs that
  // length. C3 A9 gives cp 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // i + extra is the index of the last byte needed. When a sequence is cut off, one byte is used
  // up and the rest are judged anew: E4 B8 at the end gives two U+FFFD.
  if (i + extra >= s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80, for example, decodes to 0, which is below its min of 0x80, and is refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Null at the end of the text as well as for a bad sequence; after a bad one, i has still moved on
// by a byte.
std::optional<char32_t> DecodeUtf8Strict(std::string_view s, size_t& i) {
  if (i >= s.size()) return std::nullopt;
  const size_t from = i;
  const char32_t cp = DecodeUtf8(s, i);
  // A U+FFFD the text holds takes three bytes; a bad sequence gives one.
  if (cp == kReplacement && i == from + 1) return std::nullopt;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  // Empty text is valid, and so is a zero byte, because the test is on the optional and not on the
  // code point inside it.
  for (size_t i = 0; i < s.size();)
    if (!DecodeUtf8Strict(s, i)) return false;
  return true;
}

// Null for empty, malformed or longer text. A letter followed by a combining mark is two code
// points, so it gives null too.
std::optional<char32_t> SoleCodePoint(std::string_view s) {
  size_t i = 0;
  const auto cp = DecodeUtf8Strict(s, i);
  if (!cp || i != s.size()) return std::nullopt;
  return cp;
}

namespace {

// Needs i < s.size(). D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without its
// partner takes one unit only, so the unit after it is still decoded.
char32_t DecodeUtf16(std::u16string_view s, size_t& i) {
  const char16_t u = s[i++];
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    const char16_t lo = s[i++];
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
  }
  return kReplacement;
}

}  // namespace

// The lead byte carries the length and the top bits, each later byte six more: U+20AC becomes E2
// 82 AC. Values that are no valid code point are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // This leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, which splits into D83D and
    // DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

// Both directions convert through a small buffer appended in pieces: the
// target is written once, and ASCII runs go sixteen characters at a time.
bool AppendUtf8AsUtf16(std::string_view s, std::u16string& out) {
  // Also set by a U+FFFD that the text itself holds, so true does not prove that the input was
  // malformed.
  bool replacement = false;
  constexpr size_t kPiece = 2048;
  // A pass starts with n below kPiece and adds at most 16 units, so the 16 spare ones keep its
  // writes inside the buffer.
  char16_t piece[kPiece + 16];
  size_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (n >= kPiece) {
      out.append(piece, n);
      n = 0;
    }
#ifdef __SSE2__
    if (i + 16 <= s.size()) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      // A zero mask means that no byte has its top bit set, so all sixteen are ASCII; interleaving
      // them with zero bytes widens each to one unit.
      if (_mm_movemask_epi8(bytes) == 0) {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(piece + n), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(piece + n + 8), _mm_unpackhi_epi8(bytes, zero));
        n += 16;
        i += 16;
        continue;
      }
    }
#endif
    if (i + 8 <= s.size()) {
      uint64_t word;
      // memcpy allows the word to be read from any address, aligned or not.
      std::memcpy(&word, s.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        for (int k = 0; k < 8; ++k) piece[n + k] = static_cast<unsigned char>(s[i + k]);
        n += 8;
        i += 8;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      piece[n++] = b;
      ++i;
      continue;
    }
    char32_t cp = DecodeUtf8(s, i);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    replacement |= cp == kReplacement;
    if (cp < 0x10000) {
      piece[n++] = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      piece[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      piece[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.append(piece, n);
  return replacement;
}

void AppendUtf16AsUtf8(std::u16string_view s, std::string& out) {
  constexpr size_t kPiece = 4096;
  char piece[kPiece + 16];
  size_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (n >= kPiece) {
      out.append(piece, n);
      n = 0;
    }
#ifdef __SSE2__
    if (i + 16 <= s.size()) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 8));
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      // Joining both halves with "or" lets one test cover sixteen units: none may have a bit above
      // the low seven. The pack below then narrows them without saturating.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) ==
          0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(piece + n), _mm_packus_epi16(a, b));
        n += 16;
        i += 16;
        continue;
      }
    }
#endif
    if (i + 4 <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      // The same test for four units at once, with the mask 0xFF80 on each.
      if ((word & 0xFF80FF80FF80FF80ull) == 0) {
        for (int k = 0; k < 4; ++k) piece[n + k] = static_cast<char>(s[i + k]);
        n += 4;
        i += 4;
        continue;
      }
    }
    if (s[i] < 0x80) {
      piece[n++] = static_cast<char>(s[i++]);
      continue;
    }
    char32_t cp = DecodeUtf16(s, i);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x800) {
      piece[n++] = static_cast<char>(0xC0 | (cp >> 6));
      piece[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      piece[n++] = static_cast<char>(0xE0 | (cp >> 12));
      piece[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      piece[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      piece[n++] = static_cast<char>(0xF0 | (cp >> 18));
      piece[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      piece[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      piece[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.append(piece, n);
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input, since no sequence gives more units than it has bytes: four bytes make
  // two units, a bad byte makes one.
  out.reserve(s.size());
  AppendUtf8AsUtf16(s, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  // Only a starting size: a unit can need three bytes, as Chinese text does, and the string then
  // grows.
  out.reserve(s.size() + s.size() / 2);
  AppendUtf16AsUtf8(s, out);
  return out;
}

// Surrogate pairs are joined, so each wide character holds a whole code point; this relies on the
// 32-bit wchar_t of Linux.
std::wstring Utf16ToWide(std::u16string_view s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) out.push_back(static_cast<wchar_t>(DecodeUtf16(s, i)));
  return out;
}

// Wide characters are taken one at a time, so surrogate halves in the input are not joined: each
// becomes U+FFFD.
std::u16string WideToUtf16(std::wstring_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (wchar_t c : s) AppendUtf16(out, static_cast<char32_t>(c));
  return out;
}

std::wstring Utf8ToWide(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) out.push_back(static_cast<wchar_t>(DecodeUtf8(s, i)));
  return out;
}

std::string WideToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::u32string Utf8ToUtf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) out.push_back(DecodeUtf8(s, i));
  return out;
}

std::string Utf32ToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Reads blanks, one optional sign and digits, then stops at the first other character: " -42x"
// gives -42. Text without a leading number gives 0.
int ParseInt(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  long long v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    // The cap is one above the largest int so that -2147483648 can still be reached; a positive
    // value is cut to 2147483647 further down. Applying it at each digit also keeps v * 10 from
    // overflowing.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate; stays within int below
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int>(v);
}

namespace {

// Rewrites the original platform's wide-printf conventions into glibc's:
// %s/%c without a length modifier take wide arguments there, narrow here.
std::wstring TranslateFormat(const wchar_t* f) {
  // Only string and character conversions change: "%-10s" becomes "%-10ls", "%hs" and "%S" become
  // "%s", and "%d" stays as it is.
  std::wstring out;
  for (const wchar_t* p = f; *p; ++p) {
    out.push_back(*p);
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') {
      out.push_back(L'%');
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out.push_back(*p++);
    std::wstring length;
    while (*p && std::wcschr(L"hlLqjzt", *p)) length.push_back(*p++);
    // The format ended inside a conversion; going on would step the loop past the terminator.
    if (!*p) break;
    const bool hasLength = !length.empty();
    if (length == L"h" && (*p == L's' || *p == L'c')) {  // %hs: a narrow string
      out.push_back(*p);
      continue;
    }
    out += length;
    if ((*p == L's' || *p == L'c') && !hasLength) out.push_back(L'l');
    if (*p == L'S' || *p == L'C') {  // the original's "other width": narrow
      out.push_back(*p == L'S' ? L's' : L'c');
      continue;
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace

std::wstring FormatWideV(const wchar_t* format, va_list args) {
  if (format == nullptr) return {};
  const std::wstring f = TranslateFormat(format);
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list copy;
    // An attempt uses up the list it is given, so each gets a copy and args stays fit for the
    // next.
    va_copy(copy, args);
    const int n = std::vswprintf(buf.data(), buf.size(), f.c_str(), copy);
    va_end(copy);
    // vswprintf gives a negative result both for a short buffer and for a format it refuses,
    // without the size needed. So the buffer grows fourfold, from 256 up to 2^24 characters,
    // before the format counts as refused.
    if (n >= 0) return std::wstring(buf.data(), static_cast<size_t>(n));
    if (buf.size() >= (1u << 24)) return format;  // refused: give the format itself
    buf.resize(buf.size() * 4);
  }
}

std::wstring FormatWideC(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring s = FormatWideV(format, args);
  va_end(args);
  return s;
}

}  // namespace win
