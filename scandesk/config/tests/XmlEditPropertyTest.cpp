// The patched element index matches a fresh parse of the edited text:
// random well-formed documents, random sequences of the edits the program
// makes, and after every edit a structural comparison with a re-parse.
#include <gtest/gtest.h>

#include <random>

#include "config/xml/XmlDocument.h"
#include "XmlTestUtil.h"

namespace {

// Every draw comes from the one engine seeded here, so the seed printed by a failing test rebuilds
// the same document and edits in the same build. Adding, removing or reordering a draw changes
// what each seed produces.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  std::u16string Name() {
    static const std::u16string_view first = u"abcNodeXY_:";
    static const std::u16string_view rest = u"abcdeN0129_.-";
    std::u16string n(1, first[Int(0, static_cast<int>(first.size()) - 1)]);
    for (int i = Int(0, 6); i > 0; --i) n += rest[Int(0, static_cast<int>(rest.size()) - 1)];
    return n;
  }

  // Any text the program might store: markup characters, quotes, blanks,
  // CJK and characters outside the BMP.
  std::u16string Value() {
    static const std::u16string_view pool[] = {u"a", u"<", u">", u"&", u"\"", u"'", u" ",
                                               u"\r\n", u"\u4E2D", u"\U0001F600", u"/", u"=",
                                               u"x y", u"&amp;", u"]]>"};
    std::u16string v;
    for (int i = Int(0, 6); i > 0; --i) v += pool[Int(0, 14)];
    return v;
  }

  std::u16string Blank() {
    static const std::u16string_view blanks[] = {u"", u"", u" ", u"\r\n", u"\t", u"\n  "};
    return std::u16string(blanks[Int(0, 5)]);
  }

  // Recursion ends at depth 4, where the tag is always closed as empty. The root is depth 0, so
  // the tree has at most five levels.
  std::u16string Element(int depth) {
    const std::u16string name = Name();
    std::u16string s = u"<" + name;
    for (int i = Int(0, 2); i > 0; --i) {
      const char16_t q = Chance(50) ? u'"' : u'\'';
      std::u16string v = Value();
      std::u16string escaped;
      for (char16_t c : v) {
        // Just '<', '&' and the delimiting quote are escaped. The other quote and '>' stay raw, so
        // between double quotes the value a'b> appears unchanged inside the tag, where the parser
        // must not end the tag early.
        if (c == u'<') escaped += u"&lt;";
        else if (c == u'&') escaped += u"&amp;";
        else if (c == q) escaped += q == u'"' ? u"&quot;" : u"&apos;";
        else escaped += c;
      }
      s += u" " + Name() + (Chance(20) ? u" = " : u"=") + q + escaped + q;
    }
    if (depth > 3 || Chance(30)) return s + Blank() + u"/>";
    s += u">";
    for (int i = Int(0, 4); i > 0; --i) {
      switch (Int(0, 5)) {
        case 0: s += u"text&amp;more"; break;
        case 1: s += u"<!-- note -->"; break;
        case 2: s += u"<![CDATA[<x>]]>"; break;
        case 3: s += Blank(); break;
        default: s += Element(depth + 1);
      }
    }
    return s + u"</" + name + Blank() + u">";
  }

  std::u16string Document() {
    std::u16string s = Chance(70) ? u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" : u"";
    if (Chance(20)) s += u"<!-- head -->\r\n";
    s += Element(0);
    if (Chance(50)) s += u"\r\n";
    return s;
  }

  std::mt19937 rng_;
};

// Structural fingerprint of the index in document order: offsets, lengths,
// tag lengths, flags and links (links as preorder positions).
struct Shape {
  // Nine columns per element, in the order pushed by ShapeOf. Record numbers are not among them,
  // so two indexes that keep the same elements under different numbers compare equal.
  std::vector<std::array<long long, 9>> rows;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const XmlDocument& doc) {
  std::vector<int> order;
  std::vector<int> position(static_cast<size_t>(doc.ElementRecordCount()) + 1, -1);
  // Preorder walk from record 0.
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int e = stack.back();
    stack.pop_back();
    position[static_cast<size_t>(e)] = static_cast<int>(order.size());
    order.push_back(e);
    std::vector<int> kids;
    for (int c = doc.ElementRecord(e).firstChild; c != 0; c = doc.ElementRecord(c).nextSibling)
      kids.push_back(c);
    // Pushed last to first, so the first child is popped next: for children a and b the stack
    // takes b, then a.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  Shape shape;
  auto pos = [&](int e) { return e == 0 ? 0LL : position[static_cast<size_t>(e)]; };
  for (int e : order) {
    const XmlElementRecord& r = doc.ElementRecord(e);
    // Flag bits other than these two are not compared, nor are the parent and previous links of
    // record 0, which become -1 on both sides.
    shape.rows.push_back({r.start, r.length, r.startTagLength, r.endTagLength,
                          r.flags & (XmlElementRecord::kFirstChild | XmlElementRecord::kUnended),
                          e == 0 ? -1 : pos(r.parent), pos(r.firstChild), pos(r.nextSibling),
                          e == 0 ? -1 : pos(r.prevSibling)});
  }
  return shape;
}

// Moves to a random element: from the top, down a random path.
bool GoToRandomElement(XmlDocument& doc, Generator& g) {
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
  if (!doc.FindNextElement()) return false;
  while (g.Chance(60)) {
    if (!doc.EnterElement()) break;
    // After up to four steps the position is taken to stay on the last child found, even when a
    // later step failed. An element without children is left again, so true means there is a
    // current element for the edit.
    int steps = g.Int(1, 4);
    bool found = false;
    while (steps-- > 0 && doc.FindNextElement()) found = true;
    if (!found) {
      doc.LeaveElement();
      break;
    }
  }
  return true;
}

TEST(XmlEditProperty, PatchedIndexEqualsReparse) {
  int edits = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    Generator g(seed);
    XmlDocument doc;
    const std::u16string original = g.Document();
    ASSERT_TRUE(doc.SetDocumentText(original)) << U8(original);
    const int count = g.Int(1, 12);
    for (int i = 0; i < count; ++i) {
      if (!GoToRandomElement(doc, g)) {
        // An earlier edit removed the last element. The new root is not compared now, but it is
        // part of the text the next edit works on.
        doc.AddElement(g.Name());
        continue;
      }
      const int op = g.Int(0, 9);
      if (op <= 2) {
        if (g.Chance(40)) doc.EnterElement();
        if (g.Chance(30)) doc.ResetPosition();
        ASSERT_TRUE(doc.AddElement(g.Name(), g.Chance(10) ? unsigned{XmlDocument::kNoLineBreaks} : 0u));
      } else if (op <= 4) {
        ASSERT_TRUE(doc.RemoveElement());
      } else if (op <= 6) {
        const std::u16string value = g.Value();
        const bool hasChildren = doc.ElementRecord(doc.CurrentElement()).firstChild != 0;
        // Text is refused for an element that has children. The comparison below still runs, so a
        // refused call has to leave text and index in step as well.
        EXPECT_EQ(doc.SetElementText(value), !hasChildren);
        if (!hasChildren) {
          EXPECT_EQ(doc.GetElementText(), value);
        }
      } else {
        // Three fixed names in half the cases, so that a later edit can meet an attribute set
        // earlier and replace it. Generated names do not begin with a lower-case n.
        const std::u16string name = g.Chance(50) ? g.Name() : u"n" + std::u16string(1, u'0' + g.Int(0, 2));
        const std::u16string value = g.Value();
        ASSERT_TRUE(doc.SetAttribute(name, value));
        EXPECT_EQ(doc.GetAttribute(name), value);
      }
      ++edits;
      XmlDocument fresh;
      // The result is not asserted: once the root is removed the parse returns false, yet the two
      // indexes must still agree.
      fresh.SetDocumentText(doc.GetDocumentText());
      ASSERT_EQ(ShapeOf(doc), ShapeOf(fresh))
          << "seed " << seed << " edit " << i << " op " << op << "\n"
          << U8(original) << "\n--- now ---\n" << U8(doc.GetDocumentText());
      ASSERT_EQ(doc.ElementRecord(0).length, static_cast<int>(doc.GetDocumentText().size()));
    }
  }
  // 3000 seeds with 6.5 edits on average make about 19,500 rounds, less those spent on emptied
  // documents. The floor catches a run in which most rounds tested nothing.
  EXPECT_GT(edits, 10000);
}

}  // namespace
