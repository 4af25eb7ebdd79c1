// Escaping and reference decoding of XML text.
#include "config/xml/XmlEscape.h"

#include "config/xml/XmlChars.h"
#include "config/xml/XmlEntityTable.h"

using namespace xml_detail;

std::u16string XmlEscapeText(std::u16string_view text, bool attributeForm) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  for (char16_t c : text) {
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'&': out += u"&amp;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"':
        if (attributeForm) out += u"&quot;"; else out += c;
        break;
      case u'\'':
        if (attributeForm) out += u"&apos;"; else out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Value of the leading digits of a numeric reference; 0 when there are none.
char32_t LeadingNumber(std::u16string_view digits, unsigned base) {
  uint32_t value = 0;
  for (char16_t c : digits) {
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else break;
    value = value * base + d;  // at most 8 digits: no overflow
  }
  return value;
}

// The character a collected (folded) reference name stands for, or 0.
char32_t Resolve(std::u16string_view folded, std::u16string_view asWritten) {
  if (folded.size() >= 2 && folded[0] == u'#') {
    char32_t cp = folded[1] == u'x' ? LeadingNumber(folded.substr(2), 16)
                                    : LeadingNumber(folded.substr(1), 10);
    // Only Unicode scalar values: a surrogate or a value beyond U+10FFFF
    // would make the text invalid UTF-16.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return cp;
  }
  return LookupEntity(asWritten);
}

}  // namespace

void XmlUnescapeAppend(std::u16string_view text, std::u16string& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Copy the run up to the next '&' in one piece.
    size_t amp = text.find(u'&', i);
    if (amp == std::u16string_view::npos) amp = n;
    out.append(text.data() + i, amp - i);
    if (amp == n) break;
    char16_t folded[9];
    size_t len = 0;
    size_t j = amp + 1;
    while (j < n && len < 9 && text[j] < 0x80 && text[j] != u';') folded[len++] = FoldAscii(text[j++]);
    char32_t cp = 0;
    if (j < n && text[j] == u';' && len > 0)
      cp = Resolve(std::u16string_view(folded, len), text.substr(amp + 1, len));
    if (cp == 0) {
      out += u'&';
      i = amp + 1;
      continue;
    }
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i = j + 1;
  }
}

std::u16string XmlUnescapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  XmlUnescapeAppend(text, out);
  return out;
}
