// Front field location: the number search over the bands, the card estimate
// of a number line and the nation's widening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_location.h"

using namespace idscanx;

namespace {

// A line as the recogniser returns it: one 10-pixel box every 12 pixels
// from x = 200 (codes past the boxes are ignored by the count).
struct FakeLine {
  std::vector<uint16_t> codes;
  std::vector<int32_t> distances;
  std::vector<CharBox> boxes;
  TextLineResult line{};
  explicit FakeLine(const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
      codes.push_back(uint8_t(text[k]));
      distances.push_back(0);
      const int left = 200 + 12 * int(k);
      boxes.push_back({left, 40, left + 9, 59});
    }
    codes.push_back(0);
    distances.push_back(0);
    line = {codes.data(), distances.data(), 200, 40, boxes.back().right, 59, boxes.data(), int(text.size())};
  }
};

// A straight crop whose coordinates are the image's.
FieldCrop IdentityCrop(int w, int h) {
  FieldCrop c;
  c.grey = GreyImage(w, h);
  c.centreX = w / 2, c.centreY = h / 2;
  c.field = {0, 0, w - 1, h - 1};
  return c;
}

}  // namespace

// A band's digits read in the number mode: the period of validity's two
// dates, or one date and 长期 (read as something that is no digit), and
// nothing else of the card.
TEST(BackLocation, ValidityForm) {
  struct Case {
    const char* read;
    bool validity;
  } cases[] = {
      {"2022082820420828", true},             // 2022.08.28-2042.08.28
      {"xx2015030120250301", true},           // after the label's characters
      {"20150301\x7F\x1F", true},             // 长期 by the low bytes of its codes
      {"20150301", false},                    // nothing after the date
      {"2015030120150301", false},            // the end not after the start
      {"2015030120990301", false},            // more than thirty years on
      {"110105194912310021", false},          // an ID number
      {"19901215x", false},                   // a birth date: 长期 starts in 2004 or later
      {"2010121545x", false},                 // ten digits
      {"20151301x", false},                   // month 13
  };
  for (const Case& c : cases) {
    FakeLine l(c.read);
    EXPECT_EQ(HasValidityForm(FilterNumberLine(l.line)), c.validity) << c.read;
  }
}

// The validity band of a long-term card: a date and one to three
// characters after it that are not all digits, at the line's end.
TEST(BackLocation, LongTermDateAtTheEnd) {
  struct Case {
    const char* read;
    int at;
  } cases[] = {
      {"20220805X9", 0},        // 长期 read as X9
      {"6220220805X", 2},       // after the label's characters
      {"20220805XX9", 0},
      {"20220805", -1},         // nothing after the date
      {"20220805202", -1},      // the start of a second date
      {"20220805XX99", -1},     // more than 长期 after it
      {"3X6X68629824298", -1},  // no date
  };
  for (const Case& c : cases) {
    FakeLine l(c.read);
    EXPECT_EQ(LongTermDateAt(FilterNumberLine(l.line)), c.at) << c.read;
  }
}

TEST(NumberLine, CardEstimateForMissingCharacters) {
  const FieldCrop crop = IdentityCrop(600, 100);
  const InkImage ink(600, 100);
  struct Case {
    const char* what;
    std::string text;
    int rectRight;  // right edge of the line rectangle that was read
    int score, left, right;
  } cases[] = {
      {"18 digits", "11010519491231002X", 599, 2, 200, 200 + 12 * 17 + 9},
      {"17 digits: 1.5 widths", "1101051949123100X", 599, -1, 200 - 15, 200 + 12 * 16 + 9},
      {"15 digits: 4.5 widths", "110105194912310", 599, -1, 200 - 45, 200 + 12 * 14 + 9},
      // 18 read, 17 after the filter, the last ending at the rectangle.
      {"a dash cut at the edge", "110105-1949123100X", 200 + 12 * 17 + 9, -1, 200 - 20, 200 + 12 * 17 + 9},
      {"a dash, the line ending early", "110105-1949123100X", 599, -1, 200, 200 + 12 * 17 + 9},
      {"20 characters: the later best window", "9911010519491231002X", 599, 2, 200 + 24, 200 + 12 * 19 + 9},
  };
  for (const Case& c : cases) {
    const FakeLine l(c.text);
    const NumberLineResult r = NumberLineOf(l.line, crop, ink, false, {0, 0, c.rectRight, 99}, false);
    EXPECT_TRUE(r.found) << c.what;
    EXPECT_EQ(r.score, c.score) << c.what;
    EXPECT_EQ(r.box.left, c.left) << c.what;
    EXPECT_EQ(r.box.right, c.right) << c.what;
    EXPECT_EQ(r.box.top, 40) << c.what;
  }
  // The estimate stops at the image's left edge.
  FakeLine near("1101");
  for (int k = 0; k < 4; ++k) near.boxes[size_t(k)].left -= 180, near.boxes[size_t(k)].right -= 180;
  EXPECT_EQ(NumberLineOf(near.line, crop, ink, false, {0, 0, 599, 99}, false).box.left, 0);
}

TEST(NumberSearch, LowestBandScoringTwoEndsTheSearch) {
  auto band = [](int i) { return CardRect{10, 100 * i, 500, 100 * i + 40}; };
  struct Band {
    bool found;
    int score, read;
  };
  struct Case {
    const char* what;
    std::vector<Band> bands;  // lowest first
    int calls, best, most;       // best / most: band index, -1 none
  } cases[] = {
      {"lowest scores 2", {{true, 2, 18}, {true, 2, 30}, {true, 1, 40}}, 1, 0, 0},
      {"second scores 2", {{true, 1, 18}, {true, 2, 18}, {true, 2, 19}}, 2, 1, 0},
      {"no 2: first of the best, most read", {{true, -1, 25}, {true, 0, 18}, {true, 0, 20}, {false, -1, 0}}, 4, 1, 0},
      {"nothing read", {{false, -1, 0}, {false, -1, 0}, {false, -1, 0}}, 3, -1, -1},
  };
  for (const Case& c : cases) {
    std::vector<CardRect> bands;
    for (size_t i = 0; i < c.bands.size(); ++i) bands.push_back(band(int(i)));
    int calls = 0;
    NumberSearch s;
    const int rc = SearchNumberBands(
        bands,
        [&](const CardRect& b, NumberLineResult& r) {
          const Band& d = c.bands[size_t(calls++)];
          r.found = d.found, r.score = d.score, r.read = d.read, r.box = b;
          return 0;
        },
        s);
    EXPECT_EQ(rc, 0) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(s.haveBest, c.best >= 0) << c.what;
    EXPECT_EQ(s.haveMost, c.most >= 0) << c.what;
    if (c.best >= 0) {
      EXPECT_EQ(s.best.box.top, band(c.best).top) << c.what;
    }
    if (c.most >= 0) {
      EXPECT_EQ(s.most.box.top, band(c.most).top) << c.what;
    }
  }
  // A failing reading ends the search with its code.
  int calls = 0;
  NumberSearch s;
  EXPECT_EQ(SearchNumberBands({band(0), band(1)}, [&](const CardRect&, NumberLineResult&) {
                                  ++calls;
                                  return -1001;
                                }, s),
            -1001);
  EXPECT_EQ(calls, 1);
}

TEST(NationField, WidenedUpToTheLastColumn) {
  struct Case {
    const char* what;
    CardRect nation;
    int width, right;
  } cases[] = {
      {"room to the right", {300, 100, 340, 139}, 1000, 340 + 100 + 10},
      {"near the edge", {900, 100, 940, 139}, 1000, 999},
      {"at the right edge", {950, 100, 999, 139}, 1000, 999},
  };
  for (const Case& c : cases) {
    const CardRect r = WidenNation(c.nation, c.width);
    EXPECT_EQ(r.right, c.right) << c.what;
    EXPECT_EQ(r.left, c.nation.left) << c.what;
    EXPECT_EQ(r.top, c.nation.top) << c.what;
  }
}
