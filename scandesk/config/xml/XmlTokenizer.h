// The scanners over a document's text: the node scanner that the parser and
// the text reader step with, and the token scanner with its attribute
// search that the attribute operations and the encoding detection use.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "config/xml/XmlResult.h"

enum XmlNodeKind : int {
  kXmlEndTag = 0,
  kXmlStartTag = 1,
  kXmlText = 2,
  kXmlBlankRun = 4,
  kXmlCdataSection = 8,
  kXmlProcessingInstruction = 16,
  kXmlComment = 32,
  kXmlDocumentType = 64,
  kXmlMalformed = -1,
  kXmlEndOfText = -2,
};

struct XmlNodeToken {
  int kind = kXmlEndOfText;
  size_t start = 0;
  size_t length = 0;
  bool emptyElement = false;       // a start tag ending in "/>"
  std::vector<XmlResult> log;      // syntax errors met in this node
};

class XmlTokenizer {
 public:
  XmlTokenizer(std::u16string_view text, size_t pos, bool ignoreCase = false)
      : text_(text), pos_(pos), ignoreCase_(ignoreCase) {}

  // Scans one node from the position, which moves to the node's end.
  int NextNode(XmlNodeToken& node);
  // Advances over blanks; true when a character follows.
  bool SkipBlanks();
  // The next token: the characters up to a token end, or a single
  // token-end character. False at the end of the text.
  bool NextToken();
  // The name's first characters equal the token over its length, and the
  // name ends there or goes on with a name-continuation character.
  bool TokenEquals(std::u16string_view name) const;
  // Scans a start tag from the position (just after '<') for the attribute;
  // on success the current token is its value (or its name when it has
  // none). Without it, InsertPoint() is where a new attribute goes.
  bool FindAttribute(std::u16string_view name);

  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = pos; }
  size_t TokenStart() const { return tokenStart_; }
  size_t TokenEnd() const { return tokenEnd_; }
  std::u16string_view Token() const { return text_.substr(tokenStart_, tokenEnd_ - tokenStart_); }
  bool TokenQuoted() const { return quoted_; }
  // For a quoted token: whether its closing quote was found.
  bool TokenClosed() const { return closed_; }
  // After a failed FindAttribute: just after the last token before the
  // tag's end.
  size_t InsertPoint() const { return insertPoint_; }
  bool ValueFound() const { return valueFound_; }

 private:
  // One node being scanned; nested inside a document type declaration.
  struct Scan {
    XmlNodeToken& node;
    size_t start;
    bool nested;
  };
  int ScanNode(XmlNodeToken& node, bool nested);
  // The node's steps, by its first characters; each ends through Finish.
  int Finish(Scan& scan, int kind);
  int ScanUnterminated(Scan& scan, std::u16string_view type);
  size_t ScanName(size_t from);
  int ScanText(Scan& scan);
  int ScanMalformed(Scan& scan, std::u16string_view record);
  int CloseAfter(Scan& scan, char16_t a, char16_t b, size_t minFirst, int kind, std::u16string_view type);
  int CloseAtGreater(Scan& scan, size_t from, int kind, std::u16string_view type);
  int ScanStartTag(Scan& scan);
  int ScanProcessingInstruction(Scan& scan);
  int ScanDeclaration(Scan& scan);
  int ScanDocumentType(Scan& scan);
  void ScanTokenForAttribute(bool afterEquals);
  void Unterminated(XmlNodeToken& node, std::u16string_view type, size_t start);

  std::u16string_view text_;
  size_t pos_;
  bool ignoreCase_;
  size_t tokenStart_ = 0;
  size_t tokenEnd_ = 0;
  bool quoted_ = false;
  bool closed_ = false;
  // The blank run before the last attribute name found.
  size_t attrBlankStart_ = 0;
  size_t attrBlankLength_ = 0;
  size_t insertPoint_ = 0;
  bool valueFound_ = false;
};
