// Character classes of the XML scanner (UTF-16 units).
#pragma once

#include <cstddef>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace xml_detail {

// The first position from `from` on where `text` holds `unit`; `size` when
// none does. Eight units at a time: quoted values and long texts are most
// of a document.
inline size_t FindUnit(const char16_t* text, size_t from, size_t size, char16_t unit) {
  size_t p = from;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; p + 8 <= size; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)); mask != 0)
      return p + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  while (p < size && text[p] != unit) ++p;
  return p;
}

// The same for the first of two units.
inline size_t FindEitherUnit(const char16_t* text, size_t from, size_t size, char16_t a, char16_t b) {
  size_t p = from;
#ifdef __SSE2__
  const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
  const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
  for (; p + 8 <= size; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantedA), _mm_cmpeq_epi16(units, wantedB));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0)
      return p + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  while (p < size && text[p] != a && text[p] != b) ++p;
  return p;
}

// Space, tab, line feed, carriage return (not form feed or vertical tab).
constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Ends a token and an element name as GetElementName reads it.
constexpr bool IsTokenEnd(char16_t c) {
  switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'!': case u'"': case u'\'':
    case u'/': case u';': case u'<': case u'=': case u'>': case u'?': case u'\\':
      return true;
    default:
      return false;
  }
}

// Ends a tag name in the node scanner.
constexpr bool IsTagNameEnd(char16_t c) { return IsBlank(c) || c == u'/' || c == u'>'; }

constexpr bool IsAttributeNameEnd(char16_t c) {
  return IsBlank(c) || c == u'/' || c == u'=' || c == u'>' || c == u'?';
}

constexpr bool IsUnquotedValueEnd(char16_t c) { return IsBlank(c) || c == u'>'; }

// May follow a compared name without breaking the match.
constexpr bool IsNameContinuation(char16_t c) {
  return c == u' ' || c == u'/' || c == u'=' || c == u'[' || c == u']';
}

constexpr bool IsStartTagFirst(char16_t c) {
  return c > u'`' || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}

constexpr char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

}  // namespace xml_detail
