// XmlDocument: navigation, reading and the text layout its edits write.
#include <gtest/gtest.h>

#include "config/xml/XmlDocument.h"
#include "XmlTestUtil.h"

namespace {

constexpr std::u16string_view kDecl = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

TEST(XmlDocument, NewDocumentLayout) {
  XmlDocument doc;
  // The result is false for want of a root, yet the declaration is kept: the AddElement that
  // follows puts the root after it.
  EXPECT_FALSE(doc.SetDocumentText(kDecl));  // no root element yet
  ASSERT_TRUE(doc.AddElement(u"Setting"));
  EXPECT_EQ(doc.GetDocumentText(), std::u16string(kDecl) + u"<Setting/>\r\n");
  // AddElement makes the new element current, so EnterElement goes into Setting and the next
  // elements become its children. The first child turns the self-closing tag into a start and an
  // end tag on lines of their own.
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement(u"A"));
  ASSERT_TRUE(doc.SetElementText(u"1"));
  EXPECT_EQ(doc.GetDocumentText(), std::u16string(kDecl) + u"<Setting>\r\n<A>1</A>\r\n</Setting>\r\n");
  ASSERT_TRUE(doc.AddElement(u"B"));
  ASSERT_TRUE(doc.SetAttribute(u"x", 5));
  ASSERT_TRUE(doc.AddElement(u"C"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement(u"D"));
  // Setting an empty text still opens the element up: D is written as "<D></D>", while B, which
  // never got a text, stays self-closing.
  ASSERT_TRUE(doc.SetElementText(u""));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetDocumentText(),
            std::u16string(kDecl) +
                u"<Setting>\r\n<A>1</A>\r\n<B x=\"5\"/>\r\n<C>\r\n<D></D>\r\n</C>\r\n</Setting>\r\n");
  // Adding with no current element appends at the end of the level.
  doc.ResetPosition();
  // E lands inside Setting, which shows that ResetPosition drops the current element but stays on
  // the level that was entered.
  ASSERT_TRUE(doc.AddElement(u"E"));
  EXPECT_NE(doc.GetDocumentText().find(u"</C>\r\n<E/>\r\n</Setting>"), std::u16string::npos);

  XmlDocument again;
  EXPECT_TRUE(again.SetDocumentText(doc.GetDocumentText()));
}

TEST(XmlDocument, AddIntoElementWithEndTagButNoContent) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r></r>");
  doc.FindNextElement();
  doc.EnterElement();
  doc.AddElement(u"a");
  // The child gets its own line even though the source had no line breaks, and none is added after
  // the root's end tag.
  EXPECT_EQ(doc.GetDocumentText(), u"<r>\r\n<a/>\r\n</r>");
}

TEST(XmlDocument, FindNextElementWalksSiblings) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocumentText(u"<r><a/><Node n='1'/><b/><Node n='2'/><c/></r>"));
  doc.ResetPosition();
  ASSERT_TRUE(doc.FindNextElement());
  EXPECT_EQ(doc.GetElementName(), u"r");
  // A search that fails leaves the current element as it was; the EnterElement below relies on
  // still standing on r.
  EXPECT_FALSE(doc.FindNextElement());  // a single root
  EXPECT_EQ(doc.GetElementName(), u"r");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindNextElement(u"Node"));
  EXPECT_EQ(doc.GetAttribute(u"n"), u"1");
  // The search goes on after the current element, so it passes over b and finds the second Node,
  // not the first one again.
  ASSERT_TRUE(doc.FindNextElement(u"Node"));
  EXPECT_EQ(doc.GetAttribute(u"n"), u"2");
  EXPECT_FALSE(doc.FindNextElement(u"Node"));
  EXPECT_EQ(doc.GetAttribute(u"n"), u"2");  // the last match stays current
}

TEST(XmlDocument, SearchNamesAndTails) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r><Nodes/><Node/></r>");
  struct Case {
    std::u16string_view name;
    bool found;
  } cases[] = {
      {u"Node", true},          {u"Nod", false},          {u"/Node", false},
      {u"Node[1]", true},       {u"Node[@name]", true},   {u"Node[@name='x']", true},
      {u"Node[k]/x", true},     {u"Node/x/@attr", true},  {u"Node[", false},
      {u"Node[@]", false},      {u"Node]", false},        {u"Node=x", false},
  };
  for (const Case& c : cases) {
    // Loaded afresh for each case, so that every search starts before the first child whatever the
    // last case did.
    doc.SetDocumentText(u"<r><Nodes/><Node/></r>");
    doc.FindNextElement();
    doc.EnterElement();
    // Only the name in front of the tail is compared, and it must match in full, so "Nod" finds
    // nothing and "Node" passes over Nodes. The tail is not evaluated: "Node[@name='x']" finds a
    // Node without attributes. A tail that is not well formed, such as "Node[" or "Node[@]", makes
    // the search fail.
    EXPECT_EQ(doc.FindNextElement(c.name), c.found) << U8(c.name);
    if (c.found) {
      EXPECT_EQ(doc.GetElementName(), u"Node");
    }
  }
}

TEST(XmlDocument, RemoveLoopKeepsOtherLines) {
  XmlDocument doc;
  const std::u16string text =
      u"<Setting>\r\n<A>1</A>\r\n<Node name=\"x\">\r\n<Node/>\r\n</Node>\r\n<B>2</B>\r\n<Node/>\r\n</Setting>\r\n";
  ASSERT_TRUE(doc.SetDocumentText(text));
  doc.FindNextElement();
  doc.EnterElement();
  int removed = 0;
  // The search can go on straight after a removal without a reset: once the Node named x is gone,
  // the next call passes over B and finds the last Node.
  while (doc.FindNextElement(u"Node")) {
    ASSERT_TRUE(doc.RemoveElement());
    ++removed;
  }
  // Two and not three, because the inner Node goes together with its parent.
  EXPECT_EQ(removed, 2);
  // Each removed element takes its line break along, so no blank lines stay behind.
  EXPECT_EQ(doc.GetDocumentText(), u"<Setting>\r\n<A>1</A>\r\n<B>2</B>\r\n</Setting>\r\n");
  // Removing the first child leaves no current element; the next search
  // starts at the first child again.
  doc.ResetPosition();
  doc.FindNextElement(u"A");
  doc.RemoveElement();
  // 0 is the index that stands for no current element.
  EXPECT_EQ(doc.CurrentElement(), 0);
  ASSERT_TRUE(doc.FindNextElement());
  EXPECT_EQ(doc.GetElementName(), u"B");
}

TEST(XmlDocument, LeaveAndEnterResume) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r><a><x/><y/></a><b/></r>");
  // Nothing has been entered yet, so there is no level to leave.
  EXPECT_FALSE(doc.LeaveElement());
  doc.FindNextElement();
  doc.EnterElement();
  doc.FindNextElement(u"a");
  doc.EnterElement();
  doc.FindNextElement(u"x");
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetElementName(), u"a");
  ASSERT_TRUE(doc.EnterElement());  // resumes at x
  // Gives y because the position on x was remembered; a fresh start in a would give x.
  ASSERT_TRUE(doc.FindNextElement());
  EXPECT_EQ(doc.GetElementName(), u"y");
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.FindNextElement());  // continues after a
  EXPECT_EQ(doc.GetElementName(), u"b");
}

TEST(XmlDocument, ElementText) {
  struct Case {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"<a>x&amp;y</a>", u"x&y"},
      {u"<a>  keep  </a>", u"  keep  "},
      {u"<a>x<b/></a>", u""},
      {u"<a><!-- only --></a>", u""},
      {u"<a/>", u""},
      {u"<a> t<!--c--> <![CDATA[<raw>&amp;]]> </a>", u" t<raw>&amp;"},
      {u"<a><?pi x?>v&lt;w</a>", u"v<w"},
  };
  for (const Case& c : cases) {
    XmlDocument doc;
    doc.SetDocumentText(c.text);
    doc.FindNextElement();
    // One child element makes the whole text empty. In the sixth case the parts are " t", a space,
    // the CDATA section and another space: parts of white space alone are dropped, the space
    // before t is kept, and "&amp;" inside CDATA is not decoded.
    EXPECT_EQ(doc.GetElementText(), c.expected) << U8(c.text);
  }
  // With no current element, reading gives an empty text and each edit reports false.
  XmlDocument none;
  EXPECT_EQ(none.GetElementText(), u"");
  EXPECT_FALSE(none.SetElementText(u"x"));
  EXPECT_FALSE(none.SetAttribute(u"x", u"y"));
  EXPECT_FALSE(none.RemoveElement());
  EXPECT_FALSE(none.EnterElement());
}

TEST(XmlDocument, TextAndAttributeEscapingRoundTrip) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r a='old' b=\"2\"><c/><d>x<e/></d></r>");
  doc.FindNextElement();
  // The value is replaced in its place and the single quotes around it become double ones. All
  // five special characters are escaped, so the text can hold both kinds of quote; b is left
  // untouched.
  ASSERT_TRUE(doc.SetAttribute(u"a", u"say \"<hi>\" & 'bye'"));
  EXPECT_EQ(doc.GetDocumentText().find(
                u"<r a=\"say &quot;&lt;hi&gt;&quot; &amp; &apos;bye&apos;\" b=\"2\">"),
            0u);
  EXPECT_EQ(doc.GetAttribute(u"a"), u"say \"<hi>\" & 'bye'");
  ASSERT_TRUE(doc.SetAttribute(u"new", u"v"));
  EXPECT_EQ(doc.GetAttribute(u"new"), u"v");
  EXPECT_EQ(doc.GetAttribute(u"b"), u"2");
  doc.EnterElement();
  doc.FindNextElement(u"c");
  ASSERT_TRUE(doc.SetElementText(u"1 < 2 & 3 > 0"));
  EXPECT_NE(doc.GetDocumentText().find(u"<c>1 &lt; 2 &amp; 3 &gt; 0</c>"), std::u16string::npos);
  EXPECT_EQ(doc.GetElementText(), u"1 < 2 & 3 > 0");
  doc.FindNextElement(u"d");
  // Setting a text would have to drop or mix with the child e, so the call is refused.
  EXPECT_FALSE(doc.SetElementText(u"x"));  // has a child element
  XmlDocument reparsed;
  EXPECT_TRUE(reparsed.SetDocumentText(doc.GetDocumentText()));
}

TEST(XmlDocument, AttributeForms) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r flag x = 'a b' y=plain z=\"q\"/>");
  doc.FindNextElement();
  EXPECT_EQ(doc.GetAttribute(u"flag"), u"flag");  // no value: its own name
  EXPECT_EQ(doc.GetAttribute(u"x"), u"a b");
  EXPECT_EQ(doc.GetAttribute(u"y"), u"plain");
  EXPECT_EQ(doc.GetAttribute(u"missing"), u"");
  ASSERT_TRUE(doc.SetAttribute(u"y", u"new"));
  ASSERT_TRUE(doc.SetAttribute(u"w", u"1"));
  // Only what was set is rewritten: y gains quotes and w goes to the end, while x keeps its spaces
  // and single quotes.
  EXPECT_EQ(doc.GetDocumentText(), u"<r flag x = 'a b' y=\"new\" z=\"q\" w=\"1\"/>");
}

TEST(XmlDocument, MissingFileLeavesEmptyDocument) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r/>");
  EXPECT_FALSE(doc.LoadFile("/nonexistent/folder/Config.xml"));
  // A failed load also clears the document held before, so the earlier root can't be mistaken for
  // the file's content.
  EXPECT_TRUE(doc.GetDocumentText().empty());
  EXPECT_FALSE(doc.FindNextElement());
  EXPECT_EQ(doc.GetResultLog().rfind(u"<file_error msg=\"", 0), 0u) << U8(doc.GetResultLog());
  EXPECT_NE(doc.GetResultLog().find(u" n=\"2\"/>"), std::u16string::npos);
}

TEST(XmlDocument, ResultLog) {
  std::u16string log;
  XmlResult r;
  r.name = u"read";
  r.textName = u"encoding";
  r.numberName = u"length";
  r.number = 12;
  XmlDocument::AddResult(log, r);
  XmlResult other = XmlResult::Plain(u"bom");
  XmlDocument::AddResult(log, other);
  XmlResult update;
  update.name = u"read";
  update.textName = u"encoding";
  update.text = u"UTF-8";
  // With this flag the record fills in the earlier one of the same name instead of adding a third:
  // encoding gets its text, and the length of 12 stays.
  update.update = true;
  XmlDocument::AddResult(log, update);
  EXPECT_EQ(log, u"<read encoding=\"UTF-8\" length=\"12\"/><bom/>");
  // Records stop once the log passes 999 characters.
  for (int i = 0; i < 200; ++i) XmlDocument::AddResult(log, r);
  EXPECT_GT(log.size(), 999u);
  EXPECT_LT(log.size(), 1100u);
}

}  // namespace
