// Character classes of the XML scanner (UTF-16 units).
#pragma once

namespace xml_detail {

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
