// Word segmentation of lines longer than 500 characters under
// AddressSanitizer: the work arrays follow the line.
#include <gtest/gtest.h>

#include "ResultBuilder.h"

using namespace sylla32_test;

namespace {

TEST(KRWordSegAsanTest, LineOf700CharactersIsSegmented) {
  std::vector<int> gaps;
  for (int i = 1; i < 700; ++i) gaps.push_back(i % 7 == 0 ? 21 : 3);
  ResultBuilder b;
  ResultLine* line = b.AddLine(HangulLine(gaps));
  KRWordSeg(b.result());
  const auto s = Spaces(line);
  ASSERT_EQ(s.size(), 700u);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[7], 1);
  EXPECT_EQ(s[693], 1);
}

}  // namespace
