// RTF layout arithmetic on extreme block geometry from the recogniser.
#include <gtest/gtest.h>

#include <climits>

#include "RtfDocument.h"

namespace {

formats::FlowPage PageWith(int left, int top, int height, int fontSize) {
  formats::FlowPage page;
  page.width = 2480;
  page.height = 3508;
  page.dpi = 300;
  formats::FlowBlock first;
  first.top = 0;
  first.height = 100;
  first.fontSize = 60;
  first.lines.push_back({"a", u"a"});
  formats::FlowBlock b;
  b.left = left;
  b.top = top;
  b.width = INT_MAX;
  b.height = height;
  b.fontSize = fontSize;
  b.lines.push_back({"b", u"b"});
  page.blocks = {first, b, first};
  return page;
}

TEST(RtfDocument, ExtremeSizesAreClampedNotWrapped) {
  using formats::RtfLayout;
  struct Case {
    formats::FlowPage page;
    RtfLayout layout;
    const char* expected;
  } cases[] = {
      // Huge fonts are the largest size, not a wrapped small one.
      {PageWith(0, 200, 10, INT_MAX), RtfLayout::Standard, "\\pard\\fs144 b"},
      {PageWith(0, 200, 10, INT_MAX / 100), RtfLayout::Flow, "\\pard\\fs144 b"},
      {PageWith(INT_MAX, INT_MAX, INT_MAX, INT_MAX), RtfLayout::A4,
       "\\pard\\li2147483647\\sb2147483647\\fs144 b"},
      // Blocks reaching back before the page edge are not indented backwards.
      {PageWith(INT_MIN, INT_MIN, INT_MAX, 1), RtfLayout::A4, "\\pard\\li0\\sb0\\fs8 b"},
  };
  for (const Case& c : cases) {
    const std::string rtf = formats::WriteRtf({c.page}, 'G', c.layout);
    EXPECT_NE(rtf.find(c.expected), std::string::npos) << c.expected << "\n" << rtf;
  }
}

}  // namespace
