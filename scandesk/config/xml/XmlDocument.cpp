// XmlDocument: navigation, reading and the in-place edits that patch the
// element index.
#include "config/xml/XmlDocument.h"

#include <string>

#include "config/xml/XmlChars.h"
#include "config/xml/XmlEscape.h"
#include "config/xml/XmlTokenizer.h"

using namespace xml_detail;

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A search name's tail: an optional bracketed step, further '/'-separated
// names each with an optional step, and an optional final "/@name".
bool IsValidTail(std::u16string_view t) {
  size_t i = 0;
  auto readName = [&]() {
    const size_t from = i;
    while (i < t.size() && !IsTokenEnd(t[i]) && t[i] != u'[' && t[i] != u']' && t[i] != u'@') ++i;
    return i > from;
  };
  // Accepts "[3]", "[name]", "[@id]" and "[@id='x']". On entry i stands on '[', on success just
  // past ']'.
  auto step = [&]() {
    ++i;  // '['
    if (i < t.size() && IsDigit(t[i])) {
      while (i < t.size() && IsDigit(t[i])) ++i;
    } else if (i < t.size() && t[i] == u'@') {
      ++i;
      if (!readName()) return false;
      if (i < t.size() && t[i] == u'=') {
        ++i;
        if (i >= t.size() || (t[i] != u'"' && t[i] != u'\'')) return false;
        // Only the same kind of quote closes the value, so a ']' or '/' inside it is passed over.
        const size_t close = t.find(t[i], i + 1);
        if (close == std::u16string_view::npos) return false;
        i = close + 1;
      }
    } else if (!readName()) {
      return false;
    }
    if (i >= t.size() || t[i] != u']') return false;
    ++i;
    return true;
  };
  if (i < t.size() && t[i] == u'[' && !step()) return false;
  // For "[2]/b/@c" the bracket is taken above, the first round reads "b" and the second reads "c"
  // and returns. An attribute has to come last: "/@c/d" fails because text remains after the name.
  // An empty tail is valid.
  while (i < t.size()) {
    if (t[i] != u'/') return false;
    ++i;
    if (i < t.size() && t[i] == u'@') {
      ++i;
      return readName() && i == t.size();
    }
    if (!readName()) return false;
    if (i < t.size() && t[i] == u'[' && !step()) return false;
  }
  return true;
}

}  // namespace

XmlDocument::XmlDocument() {
  // Record 0 stands for the whole document, so the number 0 can mean "none" wherever a link or
  // position names an element.
  table_.Reserve(8);
  Rec(0) = XmlElementRecord{};
}

bool XmlDocument::SetDocumentText() {
  text_.clear();
  // clear alone would keep the allocated memory; this asks for it to be given back. The overload
  // below keeps the buffer for reuse.
  text_.shrink_to_fit();
  log_.clear();
  table_.Clear();
  return Parse();
}

bool XmlDocument::SetDocumentText(std::u16string_view text) {
  text_.assign(text);
  log_.clear();
  return Parse();
}

bool XmlDocument::LoadFile(const std::string& path) {
  std::u16string text;
  std::u16string log;
  XmlFileFlags flags = fileFlags_;
  const bool read = ReadTextFile(path, text, log, flags);
  log_ = std::move(log);
  fileFlags_ = flags;
  // The new text is taken over and parsed even when reading failed, so the previous document is
  // gone either way.
  text_ = std::move(text);
  const bool wellFormed = Parse();
  return read && wellFormed;
}

bool XmlDocument::SaveFile(const std::string& path) {
  log_.clear();
  return WriteTextFile(path, text_, log_, fileFlags_);
}

bool XmlDocument::IsWellFormed() const {
  const XmlElementRecord& doc = Rec(0);
  // Exactly one top-level element is needed: with two in a row the first has a nextSibling.
  // firstChild is tested first because Rec(0) is the document and not an element.
  return doc.firstChild != 0 && Rec(doc.firstChild).nextSibling == 0 &&
         !(doc.flags & XmlElementRecord::kIllFormed);
}

void XmlDocument::ResetPosition() {
  // parent_ stays as it is, so the next search starts at the first child of the element last
  // entered, which is the top level only when parent_ is 0.
  current_ = 0;
  rememberedChild_ = 0;
}

// Searches the siblings after the current element, or from the parent's first child when there is
// none. An empty name matches any element. A failed search leaves the position unchanged. The part
// after the leading name is checked for its form only and plays no part in the comparison.
bool XmlDocument::FindNextElement(std::u16string_view name) {
  size_t nameLength = name.size();
  if (!name.empty()) {
    if (name[0] == u'/') return false;
    nameLength = 0;
    while (nameLength < name.size() && !IsNameContinuation(name[nameLength])) ++nameLength;
    if (!IsValidTail(name.substr(nameLength))) return false;
  }
  for (int c = current_ ? Rec(current_).nextSibling : Rec(parent_).firstChild; c != 0;
       c = Rec(c).nextSibling) {
    if (!name.empty()) {
      const std::u16string_view tag = NameOf(c);
      if (tag.size() > name.size() || tag != name.substr(0, tag.size())) continue;
      // The tag "item" matches the search name "item[2]" because '[' may follow a name, but not
      // "items", where 's' follows.
      if (tag.size() < name.size() && !IsNameContinuation(name[tag.size()])) continue;
    }
    current_ = c;
    rememberedChild_ = 0;
    return true;
  }
  return false;
}

bool XmlDocument::EnterElement() {
  if (current_ == 0) return false;
  parent_ = current_;
  // Resumes at the child that LeaveElement remembered. Leaving child 3 of element 1 makes 1
  // current and remembers 3; entering again makes 1 the parent and 3 current.
  current_ = rememberedChild_;
  rememberedChild_ = 0;
  return true;
}

bool XmlDocument::LeaveElement() {
  if (parent_ == 0) return false;
  rememberedChild_ = current_;
  current_ = parent_;
  parent_ = Rec(parent_).parent;
  return true;
}

// The view points into text_, so it holds only until the next edit or load.
std::u16string_view XmlDocument::NameOf(int element) const {
  const XmlElementRecord& e = Rec(element);
  const size_t from = static_cast<size_t>(e.start) + 1;
  size_t to = from;
  while (to < text_.size() && !IsTokenEnd(text_[to])) ++to;
  return std::u16string_view(text_).substr(from, to - from);
}

std::u16string XmlDocument::GetElementName() const {
  if (current_ == 0) return {};
  return std::u16string(NameOf(current_));
}

std::u16string XmlDocument::GetElementText() const {
  if (current_ == 0) return {};
  const XmlElementRecord& e = Rec(current_);
  if (e.endTagLength == 0 || e.firstChild != 0) return {};
  const size_t from = static_cast<size_t>(e.start) + e.startTagLength;
  const size_t to = static_cast<size_t>(e.start) + e.length - e.endTagLength;
  const std::u16string_view all(text_);
  const std::u16string_view content = all.substr(from, to - from);
  // Without '<' there can be no comment or CDATA section, so the content is unescaped in one
  // piece.
  if (content.find(u'<') == std::u16string_view::npos) return XmlUnescapeText(content);

  std::u16string out;
  // The view starts at the beginning of the text, which keeps node offsets valid in text_, and
  // stops before the end tag so the scan cannot read it.
  XmlTokenizer scan(all.substr(0, to), from);
  XmlNodeToken node;
  for (int kind; (kind = scan.NextNode(node)) != kXmlEndOfText;) {
    const std::u16string_view piece = all.substr(node.start, node.length);
    // Comments and other markup add nothing to the result. Malformed pieces count as text, and
    // CDATA content is copied without unescaping.
    if (kind == kXmlText || kind == kXmlMalformed) {
      XmlUnescapeAppend(piece, out);
    } else if (kind == kXmlCdataSection && piece.size() >= 12) {
      out.append(piece.substr(9, piece.size() - 12));  // between "<![CDATA[" and "]]>"
    }
  }
  return out;
}

// --- Edits -----------------------------------------------------------------

int XmlDocument::ReplaceText(size_t offset, size_t count, std::u16string_view with) {
  // Changes the text only: the caller must use the returned difference to correct the records. The
  // replacement must not be a view into text_, since reserve may move the buffer before it is
  // copied.
  const size_t newLength = text_.size() - count + with.size();
  // Growing by half spares a run of small inserts a reallocation each. A new length of 1100
  // reserves 1100 + 550 + 128 = 1778 units.
  if (newLength > text_.capacity()) text_.reserve(newLength + newLength / 2 + 128);
  text_.replace(offset, count, with);
  return static_cast<int>(with.size()) - static_cast<int>(count);
}

void XmlDocument::ShiftDescendants(int element, int delta) {
  // Visits the subtree in document order without recursion, climbing through parent links when a
  // branch ends. The element itself stays put, and lengths do not change because the subtree moves
  // as a whole.
  int c = Rec(element).firstChild;
  while (c != 0) {
    Rec(c).start += delta;
    if (Rec(c).firstChild != 0) {
      c = Rec(c).firstChild;
      continue;
    }
    while (c != element && Rec(c).nextSibling == 0) c = Rec(c).parent;
    if (c == element) break;
    c = Rec(c).nextSibling;
  }
}

// Moves everything behind the element and lengthens its ancestors, up to record 0. The element's
// own start and length are left to the caller. If "a" in "<r><a/><b/></r>" grows by 5, then b
// starts 5 later, and r and the document are 5 longer.
void XmlDocument::ShiftAfter(int element, int delta) {
  if (element == 0) {
    Rec(0).length += delta;
    return;
  }
  for (int e = element; e != 0;) {
    for (int s = Rec(e).nextSibling; s != 0; s = Rec(s).nextSibling) {
      Rec(s).start += delta;
      ShiftDescendants(s, delta);
    }
    e = Rec(e).parent;
    Rec(e).length += delta;
  }
}

int XmlDocument::LastChild(int parent) const {
  // The first child's prevSibling holds the last child, so appending needs no walk along the
  // siblings.
  const int first = Rec(parent).firstChild;
  return first ? Rec(first).prevSibling : 0;
}

void XmlDocument::LinkAfter(int element, int reference, int parent) {
  XmlElementRecord& e = Rec(element);
  e.parent = parent;
  e.firstChild = 0;
  // A reference of 0 means "append as last child".
  if (reference == 0) reference = LastChild(parent);
  if (reference == 0) {
    Rec(parent).firstChild = element;
    e.flags |= XmlElementRecord::kFirstChild;
    e.prevSibling = element;
    e.nextSibling = 0;
    return;
  }
  e.flags &= ~XmlElementRecord::kFirstChild;
  e.prevSibling = reference;
  // Appending 4 to the children 2 and 3 sets 4's prevSibling to 3 and 3's nextSibling to 4; then
  // 2, the first child, gets 4 as its prevSibling.
  e.nextSibling = Rec(reference).nextSibling;
  Rec(reference).nextSibling = element;
  if (e.nextSibling != 0)
    Rec(e.nextSibling).prevSibling = element;
  else
    Rec(Rec(parent).firstChild).prevSibling = element;
}

void XmlDocument::Unlink(int element) {
  XmlElementRecord& e = Rec(element);
  XmlElementRecord& parent = Rec(e.parent);
  if (parent.firstChild == element) {
    parent.firstChild = e.nextSibling;
    if (e.nextSibling != 0) {
      XmlElementRecord& next = Rec(e.nextSibling);
      next.flags |= XmlElementRecord::kFirstChild;
      // With children 2 and 3, removing 2 gives 3 the old value 3, so it points to itself as a
      // sole child must.
      next.prevSibling = e.prevSibling;  // the last child
    }
  } else {
    Rec(e.prevSibling).nextSibling = e.nextSibling;
    if (e.nextSibling != 0)
      Rec(e.nextSibling).prevSibling = e.prevSibling;
    else
      Rec(parent.firstChild).prevSibling = e.prevSibling;
  }
  // Released records are not reused before the next parse.
  e.flags &= ~XmlElementRecord::kFirstChild;
  // nextSibling now chains the released records, so the sibling links must be read before this
  // call.
  e.nextSibling = releasedHead_;
  e.prevSibling = 0;
  releasedHead_ = element;
}

int XmlDocument::NewRecord() {
  // The added 1 makes the capacity grow even from a count of 1, where half rounds down to 0.
  if (static_cast<size_t>(recordCount_) >= table_.Capacity())
    table_.Reserve(static_cast<size_t>(recordCount_) + recordCount_ / 2 + 1);
  Rec(recordCount_) = XmlElementRecord{};
  return recordCount_++;
}

namespace {

// The element name as the parser matches end tags: up to a blank, '/' or '>'.
std::u16string_view TagName(std::u16string_view text, size_t start) {
  // NameOf stops at more characters, such as ';'. End tags are written from this longer form so
  // that the parser matches them.
  size_t to = start + 1;
  while (to < text.size() && !IsTagNameEnd(text[to])) ++to;
  return text.substr(start + 1, to - start - 1);
}

}  // namespace

bool XmlDocument::AddElement(std::u16string_view name, unsigned options) {
  const bool lineBreaks = !(options & kNoLineBreaks);
  std::u16string element;
  element.reserve(name.size() + 5);
  element += u'<';
  element += name;
  element += u"/>";
  if (lineBreaks) element += kCrLf;
  // The line break is not counted: it belongs to no element. For "d" the length is 4.
  const int elementLength = static_cast<int>(name.size()) + 3;

  const int r = NewRecord();
  size_t at;
  if (current_ != 0) {
    const XmlElementRecord& ref = Rec(current_);
    at = static_cast<size_t>(ref.start) + ref.length;
    if (lineBreaks) {
      // Moves past the line break after the current element so the new one gets its own line, but
      // only if markup or the end of the text follows. Otherwise the blanks belong to text and the
      // new element goes directly behind the current one.
      size_t p = at;
      while (p < text_.size() && IsBlank(text_[p])) ++p;
      if (p == text_.size() || text_[p] == u'<') at = p;
    }
    // The shift must come before the linking, or the new record would be moved as one of the
    // following siblings.
    ShiftAfter(current_, ReplaceText(at, 0, element));
    LinkAfter(r, current_, parent_);
  } else if (parent_ == 0) {
    at = text_.size();
    ShiftAfter(0, ReplaceText(at, 0, element));
    LinkAfter(r, 0, 0);
  } else {
    XmlElementRecord& p = Rec(parent_);
    const std::u16string parentName(TagName(text_, static_cast<size_t>(p.start)));
    int delta;
    if (p.endTagLength > 0) {
      at = static_cast<size_t>(p.start) + p.length - p.endTagLength;
      // A parent without content gets a line break first: "<p></p>" becomes "<p>", "<d/>" and
      // "</p>" on three lines. The start then skips that break.
      if (at == static_cast<size_t>(p.start) + p.startTagLength && lineBreaks) {
        delta = ReplaceText(at, 0, std::u16string(kCrLf) + element);
        at += kCrLf.size();
      } else {
        delta = ReplaceText(at, 0, element);
      }
    } else {
      // An empty tag loses its '/'; an unended tag gets the end tag it lacked.
      const bool unended = p.flags & XmlElementRecord::kUnended;
      // For "<p/>" at 0 the mark is 4 - 2 = 2, the '/'. The insert replaces it and stops short of
      // the final '>', which now closes the new end tag. With line breaks the child starts at 2 +
      // 3 = 5. For an unended "<p>" the insert goes before the '>' and nothing is dropped.
      const size_t mark = static_cast<size_t>(p.start) + p.startTagLength - (unended ? 1 : 2);
      std::u16string insert = lineBreaks ? u">\r\n" : u">";
      const size_t lead = insert.size();
      insert += element;
      insert += u"</";
      insert += parentName;
      delta = ReplaceText(mark, unended ? 0 : 1, insert);
      at = mark + lead;
      if (!unended) p.startTagLength -= 1;
      p.endTagLength = static_cast<uint32_t>(parentName.size()) + 3;
      p.flags &= ~XmlElementRecord::kUnended;
    }
    p.length += delta;
    ShiftAfter(parent_, delta);
    LinkAfter(r, 0, parent_);
  }
  XmlElementRecord& e = Rec(r);
  e.start = static_cast<int32_t>(at);
  e.length = elementLength;
  e.startTagLength = static_cast<uint32_t>(elementLength);
  e.endTagLength = 0;
  current_ = r;
  rememberedChild_ = 0;
  return true;
}

bool XmlDocument::RemoveElement() {
  if (current_ == 0) return false;
  const int element = current_;
  const XmlElementRecord& e = Rec(element);
  const size_t from = static_cast<size_t>(e.start);
  size_t to = from + e.length;
  // The blanks after the element go with it, except when text follows them.
  size_t p = to;
  while (p < text_.size() && IsBlank(text_[p])) ++p;
  if (p == text_.size() || text_[p] == u'<') to = p;
  // A first child's prevSibling is the last child, so it must not be taken as the previous
  // element. With the position on the previous sibling or on none, the next search continues with
  // the element that followed the removed one.
  const int previous = (e.flags & XmlElementRecord::kFirstChild) ? 0 : e.prevSibling;
  // The shift walks the element's sibling links, so it has to run before Unlink overwrites them.
  ShiftAfter(element, ReplaceText(from, to - from, {}));
  Unlink(element);
  current_ = previous;
  rememberedChild_ = 0;
  return true;
}

bool XmlDocument::SetElementText(std::u16string_view text) {
  if (current_ == 0) return false;
  XmlElementRecord& e = Rec(current_);
  if (e.firstChild != 0) return false;
  const std::u16string escaped = XmlEscapeText(text, false);
  int delta;
  if (e.endTagLength > 0) {
    // Everything between the tags is replaced, including comments and CDATA sections.
    const size_t from = static_cast<size_t>(e.start) + e.startTagLength;
    const size_t to = static_cast<size_t>(e.start) + e.length - e.endTagLength;
    delta = ReplaceText(from, to - from, escaped);
  } else {
    const std::u16string name(TagName(text_, static_cast<size_t>(e.start)));
    if (e.flags & XmlElementRecord::kUnended) {
      // The start tag stays; text and the missing end tag follow it.
      delta = ReplaceText(static_cast<size_t>(e.start) + e.startTagLength, 0,
                          escaped + u"</" + name + u">");
      e.flags &= ~XmlElementRecord::kUnended;
    } else {
      // "<a/>" becomes "<a>text</a>".
      delta = ReplaceText(static_cast<size_t>(e.start) + e.startTagLength - 2, 1,
                          u">" + escaped + u"</" + name);
      e.startTagLength -= 1;
    }
    e.endTagLength = static_cast<uint32_t>(name.size()) + 3;
  }
  e.length += delta;
  ShiftAfter(current_, delta);
  return true;
}

std::u16string XmlDocument::GetAttribute(std::u16string_view name) const {
  if (current_ == 0) return {};
  const XmlElementRecord& e = Rec(current_);
  const size_t tagEnd = static_cast<size_t>(e.start) + e.startTagLength;
  XmlTokenizer scan(std::u16string_view(text_).substr(0, tagEnd), static_cast<size_t>(e.start) + 1);
  // A missing attribute and an empty value both give an empty string.
  if (!scan.FindAttribute(name)) return {};
  return XmlUnescapeText(scan.Token());
}

bool XmlDocument::SetAttribute(std::u16string_view name, std::u16string_view value) {
  if (current_ == 0) return false;
  XmlElementRecord& e = Rec(current_);
  const size_t tagEnd = static_cast<size_t>(e.start) + e.startTagLength;
  // The scan never leaves the start tag, so an edit never lands outside it.
  XmlTokenizer scan(std::u16string_view(text_).substr(0, tagEnd), static_cast<size_t>(e.start) + 1);
  std::u16string quoted = u"\"" + XmlEscapeText(value, true) + u"\"";
  int delta;
  if (scan.FindAttribute(name)) {
    if (scan.ValueFound()) {
      size_t from = scan.TokenStart();
      size_t to = scan.TokenEnd();
      // The old quotes are replaced along with the value, so v='1' comes out in double quotes. An
      // unclosed value has no second quote to include.
      if (scan.TokenQuoted()) {
        from -= 1;
        if (scan.TokenClosed()) to += 1;
      }
      if (to >= tagEnd) return false;  // a value that runs into the tag's '>'
      delta = ReplaceText(from, to - from, quoted);
    } else {
      // An attribute written without a value gets one.
      delta = ReplaceText(scan.TokenEnd(), 0, u"=" + quoted);
    }
  } else {
    // Returning here leaves text and records untouched, as no edit has been made yet.
    if (scan.InsertPoint() >= tagEnd) return false;
    std::u16string insert;
    insert.reserve(name.size() + quoted.size() + 2);
    insert += u' ';
    insert += name;
    insert += u'=';
    insert += quoted;
    delta = ReplaceText(scan.InsertPoint(), 0, insert);
  }
  XmlElementRecord& edited = Rec(current_);
  edited.startTagLength += delta;
  edited.length += delta;
  // The children lie behind the start tag and move with its growth. ShiftAfter does not reach
  // them, so both calls are needed.
  ShiftDescendants(current_, delta);
  ShiftAfter(current_, delta);
  return true;
}

bool XmlDocument::SetAttribute(std::u16string_view name, int value) {
  const std::string digits = std::to_string(value);
  return SetAttribute(name, std::u16string(digits.begin(), digits.end()));
}

// --- Result log -------------------------------------------------------------

void XmlDocument::AddResult(std::u16string& log, const XmlResult& result) {
  // Once the log passes 999 units, further entries and updates are dropped. The length is checked
  // before adding, so the last entry may take it beyond that.
  if (log.size() > 999) return;
  XmlDocument doc;
  // The log is itself a row of top-level elements, edited here through a temporary document. The
  // parse result is ignored, since several roots are normal for a log.
  doc.SetDocumentText(log);
  if (result.update) {
    if (!doc.FindNextElement(result.name)) return;
  } else {
    doc.AddElement(result.name, kNoLineBreaks);
  }
  auto number = [](long long v) {
    const std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
  };
  if (!result.textName.empty()) doc.SetAttribute(result.textName, result.text);
  // An update changes only the text attribute; numbers are written when the entry is added.
  if (!result.update) {
    if (!result.numberName.empty()) doc.SetAttribute(result.numberName, number(result.number));
    if (result.offset2) doc.SetAttribute(u"offset2", number(*result.offset2));
  }
  log = std::move(doc.text_);
}
