// The lenient parser: what it indexes in broken texts, the records it
// writes, and the reference decoding and escaping rules.
#include <gtest/gtest.h>

#include <tuple>

#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEscape.h"
#include "config/xml/XmlNameMatch.h"
#include "config/xml/XmlTokenizer.h"
#include "XmlTestUtil.h"

namespace {

// Names of the top-level elements, in order.
std::vector<std::u16string> TopLevel(XmlDocument& doc) {
  std::vector<std::u16string> names;
  doc.ResetPosition();
  while (doc.FindNextElement()) names.push_back(doc.GetElementName());
  return names;
}

// Climbs out first, so it works from any position, then lists the children of the first top-level
// element. The position ends on the level of that element, so a caller that edits afterwards has
// to find its place again.
std::vector<std::u16string> Children(XmlDocument& doc) {
  std::vector<std::u16string> names;
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
  doc.FindNextElement();
  doc.EnterElement();
  while (doc.FindNextElement()) names.push_back(doc.GetElementName());
  doc.LeaveElement();
  return names;
}

using Names = std::vector<std::u16string>;

TEST(XmlParser, EmptyTextAndNoRoot) {
  XmlDocument doc;
  // Empty text returns false with nothing in the log, while a text with a declaration but no
  // element is reported. Record 0 exists even for empty text, so the count is 1.
  EXPECT_FALSE(doc.SetDocumentText(u""));
  EXPECT_EQ(doc.GetResultLog(), u"");
  EXPECT_EQ(doc.ElementRecordCount(), 1);
  EXPECT_FALSE(doc.SetDocumentText(u"<?xml version=\"1.0\"?>\r\n"));
  EXPECT_EQ(doc.GetResultLog(), u"<no_root_element/>");
  EXPECT_FALSE(doc.SetDocumentText());
  EXPECT_EQ(doc.GetDocumentText(), u"");
}

TEST(XmlParser, TwoRoots) {
  XmlDocument doc;
  EXPECT_FALSE(doc.SetDocumentText(u"<a/><b>t</b>"));
  EXPECT_EQ(doc.GetResultLog(), u"<root_has_sibling/>");
  EXPECT_EQ(TopLevel(doc), (Names{u"a", u"b"}));
}

TEST(XmlParser, UnendedStartTagMovesChildrenUp) {
  XmlDocument doc;
  // "<root>" takes offsets 0 to 5, "<child>" 6 to 12, "<grand/>" 13 to 20, and "</root>" starts at
  // 21. The log gives the start of the unended tag, 6, and the position just after the '<' of the
  // end tag that exposed it, 22.
  const std::u16string text = u"<root><child><grand/></root>";
  EXPECT_FALSE(doc.SetDocumentText(text));
  EXPECT_EQ(doc.GetResultLog(),
            u"<unended_start_tag tagname=\"child\" offset=\"6\" offset2=\"22\"/>");
  EXPECT_EQ(Children(doc), (Names{u"child", u"grand"}));
  // Records 1, 2 and 3 are root, child and grand. The unended element shrinks to its own start
  // tag, 7 units, and the element that stood inside it becomes its next sibling.
  const XmlElementRecord& child = doc.ElementRecord(2);
  EXPECT_TRUE(child.flags & XmlElementRecord::kUnended);
  EXPECT_EQ(child.length, 7);
  EXPECT_EQ(child.endTagLength, 0u);
  EXPECT_EQ(child.firstChild, 0);
  EXPECT_FALSE(doc.ElementRecord(3).flags & XmlElementRecord::kFirstChild);
  // The root's last-child link names the moved grandchild.
  EXPECT_EQ(doc.ElementRecord(2).prevSibling, 3);
  // Adding at the end of the root goes after the grandchild.
  doc.ResetPosition();
  doc.FindNextElement();
  doc.EnterElement();
  doc.AddElement(u"added");
  EXPECT_EQ(doc.GetDocumentText(), u"<root><child><grand/><added/>\r\n</root>");
  EXPECT_EQ(Children(doc), (Names{u"child", u"grand", u"added"}));
}

TEST(XmlParser, EditsRepairUnendedElements) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r><u><a/><t></r>");
  doc.FindNextElement();
  doc.EnterElement();
  ASSERT_TRUE(doc.FindNextElement(u"u"));
  ASSERT_TRUE(doc.EnterElement());
  // Giving u a child also gives it an end tag, placed right after the new content, so "<a/>" stays
  // a sibling and is not drawn in.
  ASSERT_TRUE(doc.AddElement(u"x"));
  doc.LeaveElement();
  ASSERT_TRUE(doc.FindNextElement(u"t"));
  ASSERT_TRUE(doc.SetElementText(u"v"));
  EXPECT_EQ(doc.GetDocumentText(), u"<r><u>\r\n<x/>\r\n</u><a/><t>v</t></r>");
  EXPECT_FALSE(doc.ElementRecord(doc.CurrentElement()).flags & XmlElementRecord::kUnended);
  XmlDocument fresh;
  EXPECT_TRUE(fresh.SetDocumentText(doc.GetDocumentText()));
  EXPECT_EQ(Children(fresh), Children(doc));
}

TEST(XmlParser, UnendedAtEndOfText) {
  XmlDocument doc;
  // Resolved from the inside out: b is logged before a, both with offset2 at the text length, 6.
  // Since the unended a does not keep b as a child, b moves to the top level and the text counts
  // as having two roots.
  EXPECT_FALSE(doc.SetDocumentText(u"<a><b>"));
  EXPECT_EQ(doc.GetResultLog(),
            u"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"6\"/>"
            u"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>"
            u"<root_has_sibling/>");
  EXPECT_EQ(TopLevel(doc), (Names{u"a", u"b"}));
}

TEST(XmlParser, LoneEndTag) {
  XmlDocument doc;
  EXPECT_FALSE(doc.SetDocumentText(u"<r><a/></x><b/></r>"));
  EXPECT_EQ(doc.GetResultLog(), u"<lone_end_tag tagname=\"x\" offset=\"7\"/>");
  EXPECT_EQ(Children(doc), (Names{u"a", u"b"}));
}

TEST(XmlParser, SyntaxErrorsAreRecordedAndSkipped) {
  struct Case {
    std::u16string_view text;
    std::u16string_view log;
    Names children;
  } cases[] = {
      {u"<r>a <1 b> c<x/></r>", u"<first_tag_syntax offset=\"5\"/>", {u"x"}},
      {u"<r><!-x><y/></r>", u"<comment_tag_syntax offset=\"3\"/>", {u"y"}},
      {u"<r><![X[a]]><y/></r>", u"<cdata_section_syntax offset=\"3\"/>", {u"y"}},
      {u"<r><!Q><y/></r>", u"<exclamation_tag_syntax offset=\"3\"/>", {u"y"}},
      {u"<r>< y<z/></r>", u"<first_tag_syntax offset=\"3\"/>", {u"z"}},
  };
  for (const Case& c : cases) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocumentText(c.text)) << U8(c.text);
    // The whole log is compared, so each text must give exactly one entry. In the first, '<'
    // follows "<r>a " and so has offset 5. The element after the damage must still be indexed.
    EXPECT_EQ(doc.GetResultLog(), c.log) << U8(c.text);
    EXPECT_EQ(Children(doc), c.children) << U8(c.text);
  }
}

TEST(XmlParser, UnterminatedNodes) {
  struct Case {
    std::u16string_view text;
    std::u16string_view type;
  } cases[] = {
      {u"<r/><!-- open", u"comment"},     {u"<r/><![CDATA[ open", u"cdata_section"},
      {u"<r/><?pi open", u"processing_instruction"}, {u"<r/><x a='>", u"start_tag"},
      {u"<r/></r", u"end_tag"},           {u"<r/><", u"tag"},
      {u"<r/><!DOCTYPE r [ <!ELEMENT r", u"document_type"},
  };
  for (const Case& c : cases) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocumentText(c.text));
    // Searched for rather than compared whole, so other entries may stand beside it. "<r/>" takes
    // four units, so the open node starts at 4 in each text.
    EXPECT_NE(doc.GetResultLog().find(u"<unterminated_tag_syntax type=\"" + std::u16string(c.type) +
                                      u"\" offset=\"4\"/>"),
              std::u16string::npos)
        << U8(c.text) << " " << U8(doc.GetResultLog());
  }
}

TEST(XmlParser, DocumentTypeDeclaration) {
  XmlDocument doc;
  // Quotes, nested declarations and comments inside the subset; a bad
  // nested declaration in a closed declaration marks nothing.
  EXPECT_TRUE(doc.SetDocumentText(
      u"<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\"><!-- > --><!Z>]><r/>"));
  EXPECT_EQ(doc.GetResultLog(), u"");
  EXPECT_EQ(TopLevel(doc), (Names{u"r"}));
}

TEST(XmlParser, QuotedGreaterAndUnquotedSlash) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText(u"<r><a t=\"x>y\" u='>'/><b href=x/>in</b></r>"));
  EXPECT_EQ(Children(doc), (Names{u"a", u"b"}));
  doc.ResetPosition();
  doc.FindNextElement();
  doc.EnterElement();
  doc.FindNextElement(u"a");
  EXPECT_EQ(doc.GetAttribute(u"t"), u"x>y");
  // An unended element has length zero here too, as UnendedStartTagMovesChildrenUp shows; the
  // kUnended flag marks those.
  EXPECT_EQ(doc.ElementRecord(doc.CurrentElement()).endTagLength, 0u);  // empty element
  doc.FindNextElement(u"b");
  EXPECT_EQ(doc.GetAttribute(u"href"), u"x/");
  EXPECT_EQ(doc.GetElementText(), u"in");  // the '/' did not close it
}

TEST(XmlParser, EndTagClosesNearestOpenName) {
  XmlDocument doc;
  EXPECT_TRUE(doc.SetDocumentText(u"<a><a><b></b></a></a>"));
  const XmlElementRecord& inner = doc.ElementRecord(2);
  // The first "</a>" ends the inner element: it runs from 3 to 16, which is 14 units, and the
  // outer one takes the second "</a>".
  EXPECT_EQ(inner.start, 3);
  EXPECT_EQ(inner.length, 14);
  EXPECT_EQ(inner.endTagLength, 4u);
}

TEST(XmlParser, EndTagClosesANameItBegins) {
  // "</x>" closes an open "x=1" or "x[y" (a name continued past the end
  // tag's name), the nearest first; "</x=>" closes neither.
  XmlDocument doc;
  EXPECT_TRUE(doc.SetDocumentText(u"<x=1><x[y><x>t</x></x></x>"));
  // The tags and the text add up to 5 + 5 + 3 + 1 + 3 * 4 = 26 units, so the last "</x>" closed
  // "<x=1>".
  EXPECT_EQ(doc.ElementRecord(1).length, 26);
  EXPECT_EQ(doc.ElementRecord(2).endTagLength, 4u);
  EXPECT_FALSE(doc.SetDocumentText(u"<x=1><x[y></x=></x></x>"));
  // The two start tags take 0 to 9, hence offset 10. The log holds nothing else, so the two "</x>"
  // still closed both elements.
  EXPECT_EQ(doc.GetResultLog(), u"<lone_end_tag tagname=\"x=\" offset=\"10\"/>");
}

TEST(XmlReferences, Decoding) {
  struct Case {
    std::u16string_view in;
    std::u16string_view out;
  } cases[] = {
      {u"&#65;&#x41;&#X41;", u"AAA"},
      {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
      {u"&AMP;", u"&"},
      {u"&nosuch; & alone", u"&nosuch; & alone"},
      {u"&#0;", u"&#0;"},
      {u"&#x110000;", u"&#x110000;"},     // beyond Unicode
      {u"&#xD800;", u"&#xD800;"},         // a surrogate
      {u"&#xDFFF;&#xE000;", u"&#xDFFF;\uE000"},
      {u"&#x1F600;", u"\U0001F600"},      // a surrogate pair
      {u"&#65x;", u"A"},                  // the leading digits count
      {u"&copy;&euro;&hellip;", u"\u00A9\u20AC\u2026"},
      {u"&Agrave;&agrave;&AGRAVE;", u"\u00C0\u00E0\u00C0"},
      {u"&Prime;&prime;&Dagger;&dagger;", u"\u2033\u2032\u2021\u2020"},
      {u"&thetasym;&123456789;&1234567890;", u"\u03D1&123456789;&1234567890;"},
      {u"&amp", u"&amp"},
  };
  // A reference that cannot be decoded is kept as written. Case matters where two names differ by
  // it alone, as with &Agrave; and &agrave;, while &AMP; still finds the ampersand.
  for (const Case& c : cases) EXPECT_EQ(XmlUnescapeText(c.in), c.out) << U8(c.in);
}

TEST(XmlReferences, EscapingRoundTrip) {
  const std::u16string text = u"a<b>&\"c'\r\n\u4E2D";
  // False leaves both quotes as they are and true escapes both, so the result of true fits between
  // either kind of quote. The two forms must unescape to the same text.
  EXPECT_EQ(XmlEscapeText(text, false), u"a&lt;b&gt;&amp;\"c'\r\n\u4E2D");
  EXPECT_EQ(XmlEscapeText(text, true), u"a&lt;b&gt;&amp;&quot;c&apos;\r\n\u4E2D");
  EXPECT_EQ(XmlUnescapeText(XmlEscapeText(text, true)), text);
  EXPECT_EQ(XmlUnescapeText(XmlEscapeText(text, false)), text);
}

TEST(XmlReferences, CompareFoldsOnlyBeforeWideCharacters) {
  EXPECT_TRUE(XmlCompareChars(u"ABC", u"abc", 3, true));
  EXPECT_FALSE(XmlCompareChars(u"ABC", u"abc", 3, false));
  EXPECT_TRUE(XmlCompareChars(u"A\u00E9B", u"a\u00E9B", 3, true));
  // Folding stops at the é: A matches a before it, but B and b after it must be equal as they
  // stand.
  EXPECT_FALSE(XmlCompareChars(u"A\u00E9B", u"a\u00E9b", 3, true));
  EXPECT_EQ(XmlHashSum(u"ab", 130), (97u + 98u) % 130u);
}

TEST(XmlTokenizer, NodeKinds) {
  const std::u16string text = u" <a x='1'>t>u<!--c--><![CDATA[d]]><?p?></a> \r\n<!DOCTYPE q>";
  XmlTokenizer scan(text, 0);
  XmlNodeToken node;
  std::vector<int> kinds;
  while (scan.NextNode(node) != kXmlEndOfText) kinds.push_back(node.kind);
  // The text "t>u" gives two text nodes, so a reader of text cannot take one node for the whole
  // run. Blanks outside the root give nodes of their own, and a document type after the root is
  // not refused at this level.
  EXPECT_EQ(kinds, (std::vector<int>{kXmlBlankRun, kXmlStartTag, kXmlText, kXmlText, kXmlComment,
                                     kXmlCdataSection, kXmlProcessingInstruction, kXmlEndTag,
                                     kXmlBlankRun, kXmlDocumentType}));
}

// Damaged texts of many unended tags: the records of a 200,000-tag text
// follow those of the same pattern at 2,000 tags, whose records and log are
// pinned by a digest.
struct UnendedPattern {
  const char* name;
  std::u16string head, repeat, tail;
  // Number of elements one repeat adds. It has to match the repeat string, since Build and the
  // expected growth divide by it.
  int tagsPerRepeat;
  uint64_t digest;
};

std::u16string Build(const UnendedPattern& p, int tags) {
  std::u16string text = p.head;
  // Whole repeats only: 2000 tags at 3 per repeat make 666 repeats, that is 1998 tags.
  for (int i = 0; i < tags / p.tagsPerRepeat; ++i) text += p.repeat;
  return text + p.tail;
}

uint64_t Digest(const XmlDocument& doc) {
  uint64_t h = 1469598103934665603ull;
  // Mixes whole 64-bit values, not bytes, so the order of the values counts but the byte order of
  // the machine does not.
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (int i = 0; i < doc.ElementRecordCount(); ++i) {
    const XmlElementRecord& r = doc.ElementRecord(i);
    for (int64_t v : {int64_t{r.start}, int64_t{r.length}, int64_t{r.startTagLength},
                      int64_t{r.endTagLength}, int64_t{r.flags}, int64_t{r.parent},
                      int64_t{r.firstChild}, int64_t{r.nextSibling}, int64_t{r.prevSibling}})
      mix(static_cast<uint64_t>(v));
  }
  for (char16_t c : doc.GetResultLog()) mix(c);
  return h;
}

TEST(XmlParser, ManyUnendedTagsKeepTheirRecords) {
  const UnendedPattern patterns[] = {
      {"open to the end", u"", u"<a>", u"", 1, 0x2ef0ff20867a5f46ull},
      {"root closed after its breaks", u"<root>", u"<br>", u"</root>", 1, 0xf631dfe5151fd337ull},
      {"unclosed root of breaks", u"<root>", u"<br>", u"", 1, 0x54b39eb699d24e68ull},
      {"unended inside unended", u"<r>", u"<p><i>t</i><q x='1'>", u"</r>", 3, 0xb8abaedf27be86feull},
      {"closed around unended", u"<r>", u"<s><u><e/></s>", u"</r>", 3, 0xaca0d264249301b4ull},
      {"lone end tags over open ones", u"<r>", u"<a></x>", u"</r>", 1, 0x1d1811275b49706bull},
  };
  constexpr int kSmall = 2000, kLarge = 200000;
  constexpr int kWindow = 40;
  for (const UnendedPattern& p : patterns) {
    XmlDocument small, large;
    small.SetDocumentText(Build(p, kSmall));
    EXPECT_EQ(Digest(small), p.digest) << p.name;
    large.SetDocumentText(Build(p, kLarge));
    const int n = small.ElementRecordCount();
    const int growth = large.ElementRecordCount() - n;
    // Multiplying the quotient back drops the remainder: at 3 tags per repeat, 199,998 - 1,998 =
    // 198,000 new records.
    ASSERT_EQ(growth, kLarge / p.tagsPerRepeat * p.tagsPerRepeat - kSmall / p.tagsPerRepeat * p.tagsPerRepeat)
        << p.name;
    const int32_t smallText = static_cast<int32_t>(small.GetDocumentText().size());
    const int32_t textGrowth = static_cast<int32_t>(large.GetDocumentText().size()) - smallText;
    // The first records and the last ones: links into the second half and
    // offsets of the last records move with the growth, as does the length
    // of an element closed at the end of the text.
    auto expect = [&](int i, bool tail) {
      XmlElementRecord r = small.ElementRecord(i);
      // The compared records are taken to link to places near the start or near the end of the
      // index, so a link in the upper half counts from the end and moves with it. With n = 2001
      // records, 2000 becomes 200000 and 1 stays 1.
      for (int32_t* link : {&r.parent, &r.firstChild, &r.nextSibling, &r.prevSibling})
        if (*link >= n / 2) *link += growth;
      // Has to come before the shift of r.start, as it compares offsets of the small text. Record
      // 0 spans the whole text and grows with it; an unended tag that stands last has no end tag
      // and keeps its length, 3 for "<a>".
      if ((i == 0 || r.endTagLength != 0) && r.start + r.length == smallText) r.length += textGrowth;
      if (tail) r.start += textGrowth;
      const XmlElementRecord& b = large.ElementRecord(tail ? i + growth : i);
      EXPECT_EQ(std::tie(r.start, r.length, r.startTagLength, r.endTagLength, r.flags, r.parent,
                         r.firstChild, r.nextSibling, r.prevSibling),
                std::tie(b.start, b.length, b.startTagLength, b.endTagLength, b.flags, b.parent,
                         b.firstChild, b.nextSibling, b.prevSibling))
          << p.name << " record " << i;
    };
    for (int i = 0; i < kWindow; ++i) expect(i, false);
    for (int i = n - kWindow; i < n; ++i) expect(i, true);
  }
}

}  // namespace
