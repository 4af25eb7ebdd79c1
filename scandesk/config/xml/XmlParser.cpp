// XmlDocument::Parse: one pass over the text that rebuilds the element
// index. Lenient: every element found is indexed, unclosed elements are
// repaired, and each problem becomes a result record.
#include <vector>

#include "config/xml/XmlDocument.h"
#include "config/xml/XmlTokenizer.h"

namespace {

struct OpenElement {
  int element;
  size_t nameStart;
  size_t nameLength;
};

XmlResult Named(std::u16string_view record, std::u16string_view tagName, size_t offset) {
  XmlResult r;
  r.name = record;
  r.textName = u"tagname";
  r.text = std::u16string(tagName);
  r.numberName = u"offset";
  r.number = static_cast<long long>(offset);
  return r;
}

}  // namespace

bool XmlDocument::Parse() {
  parent_ = current_ = rememberedChild_ = 0;
  recordCount_ = 1;
  table_.Reserve(text_.size() / 64 + 8);
  releasedHead_ = 0;
  Rec(0) = XmlElementRecord{};
  if (!text_.empty()) {
    ParseElements();
    Rec(0).length = static_cast<int32_t>(text_.size());
    const int root = Rec(0).firstChild;
    if (root == 0)
      AddResult(log_, XmlResult::Plain(xml_result::kNoRootElement));
    else if (Rec(root).nextSibling != 0)
      AddResult(log_, XmlResult::Plain(xml_result::kRootHasSibling));
  }
  parent_ = current_ = rememberedChild_ = 0;
  return IsWellFormed();
}

// Marks an open element unended: it keeps its start tag alone and its
// children move up to follow it under its own parent.
void XmlDocument::Unend(int element, size_t offset2, std::u16string_view name) {
  Rec(0).flags |= XmlElementRecord::kIllFormed;
  XmlElementRecord& e = Rec(element);
  e.endTagLength = 0;
  e.length = static_cast<int32_t>(e.startTagLength);
  e.flags |= XmlElementRecord::kUnended;
  if (const int first = e.firstChild; first != 0) {
    const int last = Rec(first).prevSibling;
    for (int c = first; c != 0; c = Rec(c).nextSibling) Rec(c).parent = e.parent;
    Rec(first).flags &= ~XmlElementRecord::kFirstChild;
    Rec(first).prevSibling = element;
    // An open element is the last child of its parent.
    e.nextSibling = first;
    Rec(Rec(e.parent).firstChild).prevSibling = last;
    e.firstChild = 0;
  }
  XmlResult r = Named(xml_result::kUnendedStartTag, name, static_cast<size_t>(e.start));
  r.offset2 = static_cast<long long>(offset2);
  AddResult(log_, r);
}

void XmlDocument::ParseElements() {
  const std::u16string_view text(text_);
  XmlTokenizer scan(text, 0);
  XmlNodeToken node;
  std::vector<OpenElement> open;
  open.reserve(7);
  int parent = 0;
  auto nameOf = [&](const OpenElement& o) { return text.substr(o.nameStart, o.nameLength); };

  for (;;) {
    const int kind = scan.NextNode(node);
    if (kind == kXmlEndOfText) break;
    if (kind == kXmlStartTag) {
      const int r = NewRecord();
      XmlElementRecord& e = Rec(r);
      e.start = static_cast<int32_t>(node.start);
      e.length = static_cast<int32_t>(node.length);
      e.startTagLength = static_cast<uint32_t>(node.length);
      e.parent = parent;
      XmlElementRecord& p = Rec(parent);
      if (p.firstChild == 0) {
        p.firstChild = r;
        e.flags = XmlElementRecord::kFirstChild;
        e.prevSibling = r;
      } else {
        XmlElementRecord& first = Rec(p.firstChild);
        Rec(first.prevSibling).nextSibling = r;
        e.prevSibling = first.prevSibling;
        first.prevSibling = r;
      }
      if (!node.emptyElement) {
        open.push_back({r, scan.TokenStart(), scan.TokenEnd() - scan.TokenStart()});
        parent = r;
      }
    } else if (kind == kXmlEndTag) {
      size_t depth = open.size();
      while (depth > 0 && !scan.TokenEquals(nameOf(open[depth - 1]))) --depth;
      if (depth == 0) {
        Rec(0).flags |= XmlElementRecord::kIllFormed;
        AddResult(log_, Named(xml_result::kLoneEndTag, scan.Token(), node.start));
        continue;
      }
      while (open.size() > depth) {
        Unend(open.back().element, node.start + 1, nameOf(open.back()));
        open.pop_back();
      }
      XmlElementRecord& e = Rec(open.back().element);
      e.length = static_cast<int32_t>(node.start + node.length) - e.start;
      e.endTagLength = static_cast<uint32_t>(node.length);
      parent = e.parent;
      open.pop_back();
    } else if (kind == kXmlMalformed) {
      Rec(0).flags |= XmlElementRecord::kIllFormed;
      for (const XmlResult& r : node.log) AddResult(log_, r);
    }
  }
  while (!open.empty()) {
    Unend(open.back().element, text.size(), nameOf(open.back()));
    open.pop_back();
  }
}
