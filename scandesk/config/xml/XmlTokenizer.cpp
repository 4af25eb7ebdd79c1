// Node scanner, token scanner and attribute search.
#include "config/xml/XmlTokenizer.h"

#include <cstdint>

#include "config/xml/XmlChars.h"
#include "config/xml/XmlNameMatch.h"

using namespace xml_detail;

namespace {

// Splits text into nodes and, within a node, into tokens. NextNode picks a scanner from the units
// after pos_, fills the node token with kind, start, length and syntax records, and leaves pos_
// just past the node. Malformed or unclosed input still yields a node of at least one unit, so
// repeated calls reach the end of the text. NextToken and FindAttribute read from the same pos_
// and overwrite the same token fields, so where pos_ stands when they are called decides what they
// see.
XmlResult SyntaxRecord(std::u16string_view name, size_t offset) {
  XmlResult r;
  r.name = name;
  r.numberName = u"offset";
  r.number = static_cast<long long>(offset);
  return r;
}

}  // namespace

// The node itself comes back only as malformed, so this record is what keeps the type that was
// being scanned and the offset where it opened.
void XmlTokenizer::Unterminated(XmlNodeToken& node, std::u16string_view type, size_t start) {
  XmlResult r = SyntaxRecord(xml_result::kUnterminatedTagSyntax, start);
  r.textName = u"type";
  r.text = std::u16string(type);
  node.log.push_back(std::move(r));
}

// The log is cleared here rather than in ScanNode, so it holds the records of one call, including
// those gathered from nodes nested in a document type.
int XmlTokenizer::NextNode(XmlNodeToken& node) {
  node.log.clear();
  return ScanNode(node, false);
}

// The length is taken from pos_, so a scanner must set pos_ to the node's end before it calls
// this.
int XmlTokenizer::Finish(Scan& scan, int kind) {
  scan.node.kind = kind;
  scan.node.length = pos_ - scan.start;
  return kind;
}

// Inside a document type declaration the declaration reports the end of the
// text itself.
int XmlTokenizer::ScanUnterminated(Scan& scan, std::u16string_view type) {
  // The unclosed node takes all the remaining text; the following NextNode reports the end of the
  // text.
  pos_ = text_.size();
  if (!scan.nested) Unterminated(scan.node, type, scan.start);
  return Finish(scan, kXmlMalformed);
}

// Leaves the name as the current token but does not move pos_; the scanner goes on from the
// returned offset. The name may be empty.
size_t XmlTokenizer::ScanName(size_t from) {
  size_t p = from;
  while (p < text_.size() && !IsTagNameEnd(text_[p])) ++p;
  tokenStart_ = from;
  tokenEnd_ = p;
  quoted_ = false;
  return p;
}

int XmlTokenizer::ScanNode(XmlNodeToken& node, bool nested) {
  const size_t n = text_.size();
  Scan scan{node, pos_, nested};
  node.start = scan.start;
  node.length = 0;
  node.emptyElement = false;
  // pos_ does not move here, so the node has length 0 and further calls give the same answer.
  if (scan.start >= n) return Finish(scan, kXmlEndOfText);
  if (text_[scan.start] != u'<') return ScanText(scan);
  if (scan.start + 1 >= n) return ScanUnterminated(scan, u"tag");

  const char16_t c2 = text_[scan.start + 1];
  if (IsStartTagFirst(c2)) return ScanStartTag(scan);
  if (c2 == u'/') return CloseAtGreater(scan, ScanName(scan.start + 2), kXmlEndTag, u"end_tag");
  if (c2 == u'?') return ScanProcessingInstruction(scan);
  if (c2 != u'!') return ScanMalformed(scan, xml_result::kFirstTagSyntax);
  return ScanDeclaration(scan);
}

// Text up to the next '<' (or just past a stray '>'); blanks alone before a
// '<' or the end are a blank run.
int XmlTokenizer::ScanText(Scan& scan) {
  const size_t n = text_.size();
  const char16_t* s = text_.data();
  if (IsBlank(s[scan.start])) {
    size_t p = scan.start + 1;
    while (p < n && IsBlank(s[p])) ++p;
    // Blanks followed by other text are not a node of their own: pos_ skips them, but the node
    // still begins at scan.start, so " ab" is one text node.
    pos_ = p;
    if (p == n || s[p] == u'<') return Finish(scan, kXmlBlankRun);
  }
  while (pos_ < n) {
    const char16_t d = s[pos_];
    if (d == u'<') break;
    ++pos_;
    // The stray '>' has already been counted in, so "a>b" gives the text "a>" and then "b".
    if (d == u'>') break;
  }
  return Finish(scan, kXmlText);
}

// Malformed node: to the next '>' outside quotes (included) or before the
// next '<'.
int XmlTokenizer::ScanMalformed(Scan& scan, std::u16string_view record) {
  const size_t n = text_.size();
  const char16_t* s = text_.data();
  scan.node.log.push_back(SyntaxRecord(record, scan.start));
  size_t p = scan.start + 1;
  char16_t quote = 0;
  while (p < n) {
    const char16_t d = s[p];
    // Tested before the quote state, so a quote that is never closed cannot carry the malformed
    // node over the nodes after it.
    if (d == u'<') {
      pos_ = p;
      return Finish(scan, kXmlMalformed);
    }
    ++p;
    if (quote) {
      if (d == quote) quote = 0;
    } else if (d == u'"' || d == u'\'') {
      quote = d;
    } else if (d == u'>') {
      pos_ = p;
      return Finish(scan, kXmlMalformed);
    }
  }
  return ScanUnterminated(scan, u"tag");
}

// Scans to the '>' whose two predecessors (after `minFirst`) are `a`, `b`.
int XmlTokenizer::CloseAfter(Scan& scan, char16_t a, char16_t b, size_t minFirst, int kind,
                             std::u16string_view type) {
  const char16_t* s = text_.data();
  for (size_t p = scan.start + 2; p < text_.size(); ++p) {
    if (s[p] != u'>') continue;
    // minFirst is the earliest offset at which `a` may stand. For "<!-->" at offset 0 it is 2: the
    // '>' at 4 has its dashes at 2 and 3, so the comment closes there.
    if (p >= 2 && p - 2 >= minFirst && s[p - 2] == a && s[p - 1] == b) {
      pos_ = p + 1;
      return Finish(scan, kind);
    }
  }
  return ScanUnterminated(scan, type);
}

// Quotes have no meaning here: the first '>' ends the node even between quotes.
int XmlTokenizer::CloseAtGreater(Scan& scan, size_t from, int kind, std::u16string_view type) {
  for (size_t p = from; p < text_.size(); ++p)
    if (text_[p] == u'>') {
      pos_ = p + 1;
      return Finish(scan, kind);
    }
  return ScanUnterminated(scan, type);
}

#ifdef __SSE2__
namespace {

// Bit i set where units[i] is the unit, for sixteen units.
inline uint32_t Mask16(const char16_t* units, __m128i unit) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
  // Matching lanes are all ones, which the signed pack narrows to all-ones bytes, and `low` fills
  // the lower eight; so the mask has one bit per unit, in text order.
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, unit), _mm_cmpeq_epi16(high, unit))));
}

}  // namespace
#endif

// A start tag: its name, then attributes, to the first '>' outside a value.
int XmlTokenizer::ScanStartTag(Scan& scan) {
  const size_t n = text_.size();
  const char16_t* s = text_.data();
  size_t p = ScanName(scan.start + 1);
  enum { kNormal, kAfterEquals, kQuoted, kUnquoted } state = kNormal;
  char16_t quote = 0;
#ifdef __SSE2__
  // Names and quoted values sixteen units at a time: the '=' and '>'
  // outside values and each value's closing quote come from bit masks. A
  // value that does not open with a quote right after its '=' goes on one
  // unit at a time below.
  const __m128i equals = _mm_set1_epi16(u'='), greater = _mm_set1_epi16(u'>');
  const __m128i doubleQuote = _mm_set1_epi16(u'"'), singleQuote = _mm_set1_epi16(u'\'');
  // Only kNormal and kQuoted carry over from block to block. Once kAfterEquals is met the loop
  // ends for good, and the loop below finishes the tag from p, as it does for a tail shorter than
  // sixteen units.
  for (size_t base = p; base + 16 <= n && state != kAfterEquals; base += 16) {
    const uint32_t eq = Mask16(s + base, equals), gt = Mask16(s + base, greater);
    const uint32_t dq = Mask16(s + base, doubleQuote), sq = Mask16(s + base, singleQuote);
    // p can already lie inside this block: an '=' at unit 15 with its quote at unit 16 sets p to
    // base + 17, so the next block starts with passed = 1 and the opening quote is masked out.
    size_t passed = p - base;  // units of this block already scanned
    while (passed < 16) {
      const uint32_t wanted = (state == kNormal ? eq | gt : quote == u'"' ? dq : sq) & (~0u << passed);
      if (wanted == 0) break;
      const size_t at = base + static_cast<size_t>(__builtin_ctz(wanted));
      if (state == kQuoted) {
        state = kNormal;
        p = at + 1;
      } else if (s[at] == u'>') {
        p = at;
        goto closed;
      } else if (at + 1 < n && (s[at + 1] == u'"' || s[at + 1] == u'\'')) {
        state = kQuoted;
        quote = s[at + 1];
        p = at + 2;
      } else {
        state = kAfterEquals;
        p = at + 1;
        break;
      }
      passed = p - base;
    }
    // Nothing wanted is left in the block, so all of it is passed. A p already beyond the block
    // must stay, or an opening quote would be read as the closing one.
    if (state != kAfterEquals && p < base + 16) p = base + 16;
  }
#endif
  for (; p < n; ++p) {
    const char16_t d = s[p];
    switch (state) {
      case kNormal:
        // Names and blanks run to the next '=' or the tag's end.
        p = FindEitherUnit(s, p, n, u'>', u'=');
        if (p == n) return ScanUnterminated(scan, u"start_tag");
        // A quote matters only after '='; elsewhere in the tag it does not protect a '>'.
        if (s[p] == u'>') goto closed;
        state = kAfterEquals;
        break;
      case kAfterEquals:
        if (IsBlank(d)) break;
        if (d == u'"' || d == u'\'') {
          quote = d;
          state = kQuoted;
        } else if (d == u'>') {
          goto closed;
        } else {
          state = kUnquoted;
        }
        break;
      case kQuoted:
        // The value runs to its closing quote.
        p = FindUnit(s, p, n, quote);
        if (p == n) return ScanUnterminated(scan, u"start_tag");
        state = kNormal;
        break;
      case kUnquoted:
        if (IsBlank(d)) state = kNormal;
        else if (d == u'>') goto closed;
        break;
    }
  }
  return ScanUnterminated(scan, u"start_tag");
// p is on the closing '>' and state is as it was there. `<a b="c"/>` and `<a b=c />` arrive in
// kNormal and are empty elements; `<a b=c/>` arrives in kUnquoted and is not.
closed:
  // A '/' that ends an unquoted value belongs to the value.
  scan.node.emptyElement = s[p - 1] == u'/' && state != kUnquoted && p - 1 > scan.start;
  pos_ = p + 1;
  return Finish(scan, kXmlStartTag);
}

int XmlTokenizer::ScanProcessingInstruction(Scan& scan) {
  ScanName(scan.start + 2);
  // The '?' that opens the node may also close it: "<?>" is a whole processing instruction.
  for (size_t p = scan.start + 2; p < text_.size(); ++p)
    if (text_[p] == u'>' && text_[p - 1] == u'?') {
      pos_ = p + 1;
      return Finish(scan, kXmlProcessingInstruction);
    }
  return ScanUnterminated(scan, u"processing_instruction");
}

// "<!": a comment, a CDATA section or a document type declaration.
int XmlTokenizer::ScanDeclaration(Scan& scan) {
  const size_t n = text_.size();
  const size_t start = scan.start;
  if (start + 2 >= n) return ScanUnterminated(scan, u"tag");
  const char16_t c3 = text_[start + 2];
  if (c3 == u'-') {
    if (start + 3 >= n) return ScanUnterminated(scan, u"tag");
    if (text_[start + 3] != u'-') return ScanMalformed(scan, xml_result::kCommentTagSyntax);
    // The opening dashes count: "<!-->" is a whole comment.
    return CloseAfter(scan, u'-', u'-', start + 2, kXmlComment, u"comment");
  }
  if (c3 == u'[') {
    if (start + 3 >= n) return ScanUnterminated(scan, u"tag");
    if (text_[start + 3] != u'C') return ScanMalformed(scan, xml_result::kCdataSectionSyntax);
    return CloseAfter(scan, u']', u']', start + 3, kXmlCdataSection, u"cdata_section");
  }
  if (c3 != u'D') return ScanMalformed(scan, xml_result::kExclamationTagSyntax);
  return ScanDocumentType(scan);
}

// Document type declaration, internal subset included, up to the first '>'
// that ends no nested node.
int XmlTokenizer::ScanDocumentType(Scan& scan) {
  const size_t n = text_.size();
  const char16_t* s = text_.data();
  size_t p = scan.start + 3;
  auto skipQuoted = [&](size_t q) {
    const char16_t quote = s[q];
    for (++q; q < n; ++q)
      if (s[q] == quote) return q + 1;
    return n;
  };
  // Brackets are not tracked. The '>' of each inner declaration or node is consumed along with it,
  // so one met by this loop ends the document type. An unclosed quote runs p to n and leaves the
  // whole declaration unterminated.
  while (p < n) {
    const char16_t d = s[p];
    if (d == u'"' || d == u'\'') {
      p = skipQuoted(p);
      continue;
    }
    if (d == u'>') {
      pos_ = p + 1;
      return Finish(scan, kXmlDocumentType);
    }
    if (d != u'<') {
      ++p;
      continue;
    }
    if (p + 1 < n && s[p + 1] == u'!' && !(p + 2 < n && s[p + 2] == u'-')) {
      // A markup declaration (<!ELEMENT, <!ATTLIST, <!ENTITY, <!NOTATION).
      const char16_t d3 = p + 2 < n ? s[p + 2] : 0;
      // An unknown declaration is only recorded; it is then skipped to its '>' like the others.
      if (d3 != u'A' && d3 != u'E' && d3 != u'N')
        scan.node.log.push_back(SyntaxRecord(xml_result::kDoctypeTagSyntax, p));
      for (p += 2; p < n && s[p] != u'>';) {
        if (s[p] == u'"' || s[p] == u'\'') p = skipQuoted(p);
        else ++p;
      }
      if (p < n) ++p;
      continue;
    }
    // Comments, processing instructions and tags go through the node scanner, so an apostrophe or
    // '>' in a comment neither opens a quote nor ends the declaration. The scanner works on pos_,
    // hence the copying in and out, and it overwrites the current token.
    pos_ = p;
    XmlNodeToken inner;
    ScanNode(inner, true);
    for (auto& r : inner.log) scan.node.log.push_back(std::move(r));
    p = pos_;
  }
  return ScanUnterminated(scan, u"document_type");
}

bool XmlTokenizer::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  return pos_ < text_.size();
}

// A unit that IsTokenEnd accepts is a token by itself. Quotes are not paired here, unlike in
// ScanTokenForAttribute.
bool XmlTokenizer::NextToken() {
  quoted_ = false;
  if (!SkipBlanks()) return false;
  tokenStart_ = pos_;
  if (IsTokenEnd(text_[pos_])) {
    tokenEnd_ = ++pos_;
    return true;
  }
  while (pos_ < text_.size() && !IsTokenEnd(text_[pos_])) ++pos_;
  tokenEnd_ = pos_;
  return true;
}

// `name` may be longer than the token: it still matches if IsNameContinuation accepts its first
// unit past the token's length. The size test comes first so that the comparison stays within
// `name`.
bool XmlTokenizer::TokenEquals(std::u16string_view name) const {
  const size_t len = tokenEnd_ - tokenStart_;
  if (name.size() < len) return false;
  if (!XmlCompareChars(name.data(), text_.data() + tokenStart_, len, ignoreCase_)) return false;
  return name.size() == len || IsNameContinuation(name[len]);
}

// Needs pos_ before the end of the text, which a successful SkipBlanks ensures. A quoted token
// excludes its quotes while pos_ passes the closing one; without a closing quote it runs to the
// end and closed_ is false.
void XmlTokenizer::ScanTokenForAttribute(bool afterEquals) {
  const size_t n = text_.size();
  const char16_t c = text_[pos_];
  if (c == u'"' || c == u'\'') {
    quoted_ = true;
    tokenStart_ = pos_ + 1;
    size_t p = tokenStart_;
    while (p < n && text_[p] != c) ++p;
    tokenEnd_ = p;
    closed_ = p < n;
    pos_ = closed_ ? p + 1 : p;
    return;
  }
  quoted_ = false;
  closed_ = false;
  tokenStart_ = pos_;
  size_t p = pos_;
  if (afterEquals)
    while (p < n && !IsUnquotedValueEnd(text_[p])) ++p;
  else
    while (p < n && !IsAttributeNameEnd(text_[p])) ++p;
  if (p == pos_) ++p;  // an empty token is the single character met
  tokenEnd_ = pos_ = p;
}

// The first plain token is passed over as the tag name, so a search begun at an attribute would
// miss that attribute. On success the token is the value if valueFound_ is set, otherwise the
// attribute's name.
bool XmlTokenizer::FindAttribute(std::u16string_view name) {
  bool tagNamePassed = false;
  bool afterEquals = false;
  int match = 0;  // 1: the name matched; 2: then '='
  size_t nameStart = 0;
  size_t nameEnd = 0;
  valueFound_ = false;
  // Moves forward past each name and value, so after a failed search it lies behind the last of
  // them and before any blanks that precede the tag's end.
  insertPoint_ = pos_;
  auto nameIsResult = [&]() {
    tokenStart_ = nameStart;
    tokenEnd_ = nameEnd;
    quoted_ = false;
    return true;
  };
  while (true) {
    const size_t blankStart = pos_;
    if (!SkipBlanks()) return match ? nameIsResult() : false;
    const size_t blankLength = pos_ - blankStart;
    // After '=' the token ends by the rules for unquoted values, otherwise by those for names.
    ScanTokenForAttribute(afterEquals || match == 2);
    const std::u16string_view tok = Token();
    const bool single = !quoted_ && tok.size() == 1;
    const bool tagEnd = single && (tok[0] == u'>' || tok[0] == u'/' || tok[0] == u'?');
    if (match == 2) {
      if (tagEnd && !quoted_) {
        // "name=" and the tag's end: an empty value.
        pos_ = tokenStart_;
        tokenEnd_ = tokenStart_;
      }
      valueFound_ = true;
      return true;
    }
    if (match == 1) {
      // A quoted token straight after the name is taken as its value even without '='.
      if (quoted_) {
        valueFound_ = true;
        return true;
      }
      if (single && tok[0] == u'=') {
        match = 2;
        continue;
      }
      // The name stands without a value. The token goes back to it, but pos_ stays past the token
      // read to find this out.
      return nameIsResult();
    }
    // Values are consumed before any comparison, so searching for id in `<a x="id" id="1">` does
    // not stop at the value of x.
    if (quoted_ || afterEquals) {
      // A value of some other attribute.
      afterEquals = false;
      if (!quoted_ && tagEnd) {
        insertPoint_ = tokenStart_;
        return false;
      }
      insertPoint_ = pos_;
      continue;
    }
    if (tagEnd) return false;
    if (single && tok[0] == u'=') {
      afterEquals = true;
      continue;
    }
    insertPoint_ = pos_;
    if (!tagNamePassed) {
      tagNamePassed = true;
      continue;
    }
    if (TokenEquals(name)) {
      match = 1;
      nameStart = tokenStart_;
      nameEnd = tokenEnd_;
      // The blanks directly before the matched name; the length is 0 when it touches the previous
      // value, as in `x="1"id="2"`.
      attrBlankStart_ = blankStart;
      attrBlankLength_ = blankLength;
    }
  }
}
