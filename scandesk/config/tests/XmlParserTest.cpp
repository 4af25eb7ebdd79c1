// The lenient parser: what it indexes in broken texts, the records it
// writes, and the reference decoding and escaping rules.
#include <gtest/gtest.h>

#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEscape.h"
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
  const std::u16string text = u"<root><child><grand/></root>";
  EXPECT_FALSE(doc.SetDocumentText(text));
  EXPECT_EQ(doc.GetResultLog(),
            u"<unended_start_tag tagname=\"child\" offset=\"6\" offset2=\"22\"/>");
  EXPECT_EQ(Children(doc), (Names{u"child", u"grand"}));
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
  EXPECT_EQ(doc.ElementRecord(doc.CurrentElement()).endTagLength, 0u);  // empty element
  doc.FindNextElement(u"b");
  EXPECT_EQ(doc.GetAttribute(u"href"), u"x/");
  EXPECT_EQ(doc.GetElementText(), u"in");  // the '/' did not close it
}

TEST(XmlParser, EndTagClosesNearestOpenName) {
  XmlDocument doc;
  EXPECT_TRUE(doc.SetDocumentText(u"<a><a><b></b></a></a>"));
  const XmlElementRecord& inner = doc.ElementRecord(2);
  EXPECT_EQ(inner.start, 3);
  EXPECT_EQ(inner.length, 14);
  EXPECT_EQ(inner.endTagLength, 4u);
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
  for (const Case& c : cases) EXPECT_EQ(XmlUnescapeText(c.in), c.out) << U8(c.in);
}

TEST(XmlReferences, EscapingRoundTrip) {
  const std::u16string text = u"a<b>&\"c'\r\n\u4E2D";
  EXPECT_EQ(XmlEscapeText(text, false), u"a&lt;b&gt;&amp;\"c'\r\n\u4E2D");
  EXPECT_EQ(XmlEscapeText(text, true), u"a&lt;b&gt;&amp;&quot;c&apos;\r\n\u4E2D");
  EXPECT_EQ(XmlUnescapeText(XmlEscapeText(text, true)), text);
  EXPECT_EQ(XmlUnescapeText(XmlEscapeText(text, false)), text);
}

TEST(XmlReferences, CompareFoldsOnlyBeforeWideCharacters) {
  EXPECT_TRUE(XmlCompareChars(u"ABC", u"abc", 3, true));
  EXPECT_FALSE(XmlCompareChars(u"ABC", u"abc", 3, false));
  EXPECT_TRUE(XmlCompareChars(u"A\u00E9B", u"a\u00E9B", 3, true));
  EXPECT_FALSE(XmlCompareChars(u"A\u00E9B", u"a\u00E9b", 3, true));
  EXPECT_EQ(XmlHashSum(u"ab", 130), (97u + 98u) % 130u);
}

TEST(XmlTokenizer, NodeKinds) {
  const std::u16string text = u" <a x='1'>t>u<!--c--><![CDATA[d]]><?p?></a> \r\n<!DOCTYPE q>";
  XmlTokenizer scan(text, 0);
  XmlNodeToken node;
  std::vector<int> kinds;
  while (scan.NextNode(node) != kXmlEndOfText) kinds.push_back(node.kind);
  EXPECT_EQ(kinds, (std::vector<int>{kXmlBlankRun, kXmlStartTag, kXmlText, kXmlText, kXmlComment,
                                     kXmlCdataSection, kXmlProcessingInstruction, kXmlEndTag,
                                     kXmlBlankRun, kXmlDocumentType}));
}

}  // namespace
