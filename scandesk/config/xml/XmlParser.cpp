// XmlDocument::Parse: one pass over the text that rebuilds the element
// index. Lenient: every element found is indexed, unclosed elements are
// repaired, and each problem becomes a result record.
#include <unordered_map>
#include <vector>

#include "config/xml/XmlChars.h"
#include "config/xml/XmlDocument.h"
#include "config/xml/XmlTokenizer.h"

namespace {

XmlResult Named(std::u16string_view record, std::u16string_view tagName, size_t offset) {
  XmlResult r;
  r.name = record;
  r.textName = u"tagname";
  r.text = std::u16string(tagName);
  r.numberName = u"offset";
  r.number = static_cast<long long>(offset);
  return r;
}

// Finds the nearest open element an end tag closes. A shallow stack is
// searched from the top; a deep one (only damaged texts nest so far) keeps
// an index by the end-tag names that close each element, so that runs of
// end tags over thousands of open elements stay linear. An end tag closes a
// name it equals, or a leading part of it followed by a name-continuation
// character; each such part is a key of the element.
class XmlOpenNames {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  XmlOpenNames(std::u16string_view text, const std::vector<XmlOpenElement>& open)
      : text_(text), open_(open) {}

  // After open_ grew by one.
  void Pushed() {
    if (indexed_) {
      Index(open_.size() - 1);
    } else if (open_.size() > kIndexFrom) {
      for (size_t d = 0; d < open_.size(); ++d) Index(d);
      indexed_ = true;
    }
  }
  // Before open_ shrinks to `depth` entries.
  void Popping(size_t depth) {
    if (!indexed_) return;
    if (depth < kIndexUntil) {
      depths_.clear();
      indexed_ = false;
      return;
    }
    for (size_t d = open_.size(); d-- > depth;)
      ForEachKey(NameOf(d), [&](std::u16string_view key) {
        auto it = depths_.find(key);
        it->second.pop_back();
        if (it->second.empty()) depths_.erase(it);
      });
  }
  // The depth of the innermost open element the scanner's end tag closes.
  size_t Find(const XmlTokenizer& scan) const {
    if (indexed_) {
      const auto it = depths_.find(scan.Token());
      return it == depths_.end() ? kNone : it->second.back();
    }
    for (size_t d = open_.size(); d-- > 0;)
      if (scan.TokenEquals(NameOf(d))) return d;
    return kNone;
  }

 private:
  static constexpr size_t kIndexFrom = 64;
  static constexpr size_t kIndexUntil = 32;

  std::u16string_view NameOf(size_t depth) const {
    return text_.substr(open_[depth].nameStart, open_[depth].nameLength);
  }
  void Index(size_t depth) {
    ForEachKey(NameOf(depth), [&](std::u16string_view key) { depths_[key].push_back(depth); });
  }
  template <class F>
  static void ForEachKey(std::u16string_view name, F f) {
    for (size_t i = 0; i < name.size(); ++i)
      if (xml_detail::IsNameContinuation(name[i])) f(name.substr(0, i));
    f(name);
  }

  std::u16string_view text_;
  const std::vector<XmlOpenElement>& open_;
  bool indexed_ = false;
  std::unordered_map<std::u16string_view, std::vector<size_t>> depths_;
};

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

// Unends open[from] and every element above it, innermost first for the
// records. Each keeps its start tag alone and its children follow it, in
// order, as siblings under its own parent; since each unended element is the
// last child of the one below it, the whole run becomes one list under the
// parent of open[from]. Every moved element is relinked once, so a run of n
// unended elements costs n plus the children moved, not n squared.
void XmlDocument::UnendOpen(const std::vector<XmlOpenElement>& open, size_t from, size_t offset2) {
  Rec(0).flags |= XmlElementRecord::kIllFormed;
  const int target = Rec(open[from].element).parent;
  int tail = open[from].element;
  for (size_t k = from; k < open.size(); ++k) {
    const int element = open[k].element;
    XmlElementRecord& e = Rec(element);
    e.endTagLength = 0;
    e.length = static_cast<int32_t>(e.startTagLength);
    e.flags |= XmlElementRecord::kUnended;
    e.parent = target;
    if (const int first = e.firstChild; first != 0) {
      const int last = Rec(first).prevSibling;
      // The next unended element, if any, is this one's last child: its own
      // children are linked after it on the next round.
      const int stop = k + 1 < open.size() ? open[k + 1].element : 0;
      for (int c = first; c != 0 && c != stop; c = Rec(c).nextSibling) Rec(c).parent = target;
      Rec(first).flags &= ~XmlElementRecord::kFirstChild;
      Rec(first).prevSibling = element;
      e.nextSibling = first;
      e.firstChild = 0;
      tail = last;
    }
  }
  Rec(Rec(target).firstChild).prevSibling = tail;
  for (size_t k = open.size(); k-- > from;) {
    const XmlOpenElement& o = open[k];
    XmlResult r = Named(xml_result::kUnendedStartTag, std::u16string_view(text_).substr(o.nameStart, o.nameLength),
                        static_cast<size_t>(Rec(o.element).start));
    r.offset2 = static_cast<long long>(offset2);
    AddResult(log_, r);
  }
}

void XmlDocument::ParseElements() {
  const std::u16string_view text(text_);
  XmlTokenizer scan(text, 0);
  XmlNodeToken node;
  std::vector<XmlOpenElement> open;
  open.reserve(7);
  XmlOpenNames names(text, open);
  int parent = 0;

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
        names.Pushed();
        parent = r;
      }
    } else if (kind == kXmlEndTag) {
      const size_t at = names.Find(scan);
      if (at == XmlOpenNames::kNone) {
        Rec(0).flags |= XmlElementRecord::kIllFormed;
        AddResult(log_, Named(xml_result::kLoneEndTag, scan.Token(), node.start));
        continue;
      }
      names.Popping(at);
      if (at + 1 < open.size()) UnendOpen(open, at + 1, node.start + 1);
      open.resize(at + 1);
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
  if (!open.empty()) UnendOpen(open, 0, text.size());
}
