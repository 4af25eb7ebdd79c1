// Node scanner, token scanner and attribute search.
#include "config/xml/XmlTokenizer.h"

#include "config/xml/XmlChars.h"
#include "config/xml/XmlEscape.h"

using namespace xml_detail;

namespace {

XmlResult SyntaxRecord(std::u16string_view name, size_t offset) {
  XmlResult r;
  r.name = name;
  r.numberName = u"offset";
  r.number = static_cast<long long>(offset);
  return r;
}

}  // namespace

void XmlTokenizer::Unterminated(XmlNodeToken& node, std::u16string_view type, size_t start) {
  XmlResult r = SyntaxRecord(xml_result::kUnterminatedTagSyntax, start);
  r.textName = u"type";
  r.text = std::u16string(type);
  node.log.push_back(std::move(r));
}

int XmlTokenizer::NextNode(XmlNodeToken& node) {
  node.log.clear();
  return ScanNode(node, false);
}

int XmlTokenizer::ScanNode(XmlNodeToken& node, bool nested) {
  const size_t n = text_.size();
  const char16_t* s = text_.data();
  const size_t start = pos_;
  node.start = start;
  node.length = 0;
  node.emptyElement = false;
  auto finish = [&](int kind) {
    node.kind = kind;
    node.length = pos_ - start;
    return kind;
  };
  // Inside a document type declaration the declaration reports the end of
  // the text itself.
  auto unterminated = [&](std::u16string_view type) {
    pos_ = n;
    if (!nested) Unterminated(node, type, start);
    return finish(kXmlMalformed);
  };
  if (start >= n) return finish(kXmlEndOfText);

  const char16_t c = s[start];
  if (c != u'<') {
    if (IsBlank(c)) {
      size_t p = start + 1;
      while (p < n && IsBlank(s[p])) ++p;
      pos_ = p;
      if (p == n || s[p] == u'<') return finish(kXmlBlankRun);
    }
    while (pos_ < n) {
      const char16_t d = s[pos_];
      if (d == u'<') break;
      ++pos_;
      if (d == u'>') break;
    }
    return finish(kXmlText);
  }

  // Malformed node: to the next '>' outside quotes (included) or before the
  // next '<'.
  auto malformed = [&](std::u16string_view record) {
    node.log.push_back(SyntaxRecord(record, start));
    size_t p = start + 1;
    char16_t quote = 0;
    while (p < n) {
      const char16_t d = s[p];
      if (d == u'<') {
        pos_ = p;
        return finish(kXmlMalformed);
      }
      ++p;
      if (quote) {
        if (d == quote) quote = 0;
      } else if (d == u'"' || d == u'\'') {
        quote = d;
      } else if (d == u'>') {
        pos_ = p;
        return finish(kXmlMalformed);
      }
    }
    return unterminated(u"tag");
  };
  // Scans to the '>' whose two predecessors (after `minFirst`) are `a`, `b`.
  auto closeAfter = [&](char16_t a, char16_t b, size_t minFirst, int kind,
                        std::u16string_view type) {
    for (size_t p = start + 2; p < n; ++p) {
      if (s[p] != u'>') continue;
      if (p >= 2 && p - 2 >= minFirst && s[p - 2] == a && s[p - 1] == b) {
        pos_ = p + 1;
        return finish(kind);
      }
    }
    return unterminated(type);
  };
  auto closeAtGreater = [&](size_t from, int kind, std::u16string_view type) {
    for (size_t p = from; p < n; ++p)
      if (s[p] == u'>') {
        pos_ = p + 1;
        return finish(kind);
      }
    return unterminated(type);
  };
  auto scanName = [&](size_t from) {
    size_t p = from;
    while (p < n && !IsTagNameEnd(s[p])) ++p;
    tokenStart_ = from;
    tokenEnd_ = p;
    quoted_ = false;
    return p;
  };

  if (start + 1 >= n) return unterminated(u"tag");
  const char16_t c2 = s[start + 1];

  if (IsStartTagFirst(c2)) {
    size_t p = scanName(start + 1);
    enum { kNormal, kAfterEquals, kQuoted, kUnquoted } state = kNormal;
    char16_t quote = 0;
    for (; p < n; ++p) {
      const char16_t d = s[p];
      switch (state) {
        case kNormal:
          if (d == u'>') goto closed;
          if (d == u'=') state = kAfterEquals;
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
          if (d == quote) state = kNormal;
          break;
        case kUnquoted:
          if (IsBlank(d)) state = kNormal;
          else if (d == u'>') goto closed;
          break;
      }
    }
    return unterminated(u"start_tag");
  closed:
    // A '/' that ends an unquoted value belongs to the value.
    node.emptyElement = s[p - 1] == u'/' && state != kUnquoted && p - 1 > start;
    pos_ = p + 1;
    return finish(kXmlStartTag);
  }
  if (c2 == u'/') {
    const size_t p = scanName(start + 2);
    return closeAtGreater(p, kXmlEndTag, u"end_tag");
  }
  if (c2 == u'?') {
    scanName(start + 2);
    for (size_t p = start + 2; p < n; ++p)
      if (s[p] == u'>' && s[p - 1] == u'?') {
        pos_ = p + 1;
        return finish(kXmlProcessingInstruction);
      }
    return unterminated(u"processing_instruction");
  }
  if (c2 != u'!') return malformed(xml_result::kFirstTagSyntax);

  if (start + 2 >= n) return unterminated(u"tag");
  const char16_t c3 = s[start + 2];
  if (c3 == u'-') {
    if (start + 3 >= n) return unterminated(u"tag");
    if (s[start + 3] != u'-') return malformed(xml_result::kCommentTagSyntax);
    // The opening dashes count: "<!-->" is a whole comment.
    return closeAfter(u'-', u'-', start + 2, kXmlComment, u"comment");
  }
  if (c3 == u'[') {
    if (start + 3 >= n) return unterminated(u"tag");
    if (s[start + 3] != u'C') return malformed(xml_result::kCdataSectionSyntax);
    return closeAfter(u']', u']', start + 3, kXmlCdataSection, u"cdata_section");
  }
  if (c3 != u'D') return malformed(xml_result::kExclamationTagSyntax);

  // Document type declaration, internal subset included, up to the first
  // '>' that ends no nested node.
  size_t p = start + 3;
  auto skipQuoted = [&](size_t q) {
    const char16_t quote = s[q];
    for (++q; q < n; ++q)
      if (s[q] == quote) return q + 1;
    return n;
  };
  while (p < n) {
    const char16_t d = s[p];
    if (d == u'"' || d == u'\'') {
      p = skipQuoted(p);
      continue;
    }
    if (d == u'>') {
      pos_ = p + 1;
      return finish(kXmlDocumentType);
    }
    if (d != u'<') {
      ++p;
      continue;
    }
    if (p + 1 < n && s[p + 1] == u'!' && !(p + 2 < n && s[p + 2] == u'-')) {
      // A markup declaration (<!ELEMENT, <!ATTLIST, <!ENTITY, <!NOTATION).
      const char16_t d3 = p + 2 < n ? s[p + 2] : 0;
      if (d3 != u'A' && d3 != u'E' && d3 != u'N')
        node.log.push_back(SyntaxRecord(xml_result::kDoctypeTagSyntax, p));
      for (p += 2; p < n && s[p] != u'>';) {
        if (s[p] == u'"' || s[p] == u'\'') p = skipQuoted(p);
        else ++p;
      }
      if (p < n) ++p;
      continue;
    }
    pos_ = p;
    XmlNodeToken inner;
    ScanNode(inner, true);
    for (auto& r : inner.log) node.log.push_back(std::move(r));
    p = pos_;
  }
  return unterminated(u"document_type");
}

bool XmlTokenizer::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  return pos_ < text_.size();
}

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

bool XmlTokenizer::TokenEquals(std::u16string_view name) const {
  const size_t len = tokenEnd_ - tokenStart_;
  if (name.size() < len) return false;
  if (!XmlCompareChars(name.data(), text_.data() + tokenStart_, len, ignoreCase_)) return false;
  return name.size() == len || IsNameContinuation(name[len]);
}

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

bool XmlTokenizer::FindAttribute(std::u16string_view name) {
  bool tagNamePassed = false;
  bool afterEquals = false;
  int match = 0;  // 1: the name matched; 2: then '='
  size_t nameStart = 0;
  size_t nameEnd = 0;
  valueFound_ = false;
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
      if (quoted_) {
        valueFound_ = true;
        return true;
      }
      if (single && tok[0] == u'=') {
        match = 2;
        continue;
      }
      return nameIsResult();
    }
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
      attrBlankStart_ = blankStart;
      attrBlankLength_ = blankLength;
    }
  }
}
