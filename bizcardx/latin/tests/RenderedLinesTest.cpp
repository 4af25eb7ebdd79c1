// Text-line finding on rendered fields (several faces and sizes) and on the
// line images the card front cuts from a rendered card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "latin/BitRect.h"
#include "latin/ColumnBlocks.h"
#include "latin/Components.h"
#include "latin/PassState.h"
#include "latin/TextLines.h"
#include "pipeline/Preprocess.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/RenderedField.h"

namespace {

using cardtest::DrawnRows;
using cardtest::RenderedField;
using cardtest::RowSpan;

const std::vector<int> kSizes = {24, 36, 52};

// Runs the line finder on the whole field as one region and returns the rows of each line in chain
// order. A null result gives an empty list, so a field without lines shows up as a wrong count,
// not a crash.
std::vector<RowSpan> Lines(const cv::Mat& grey) {
  const std::vector<uint8_t> bits = cardtest::PackInk(grey);
  // Region limits are inclusive, hence rows - 1 and cols - 1.
  LatinRegionNode whole{0, static_cast<int16_t>(grey.rows - 1), 0, static_cast<int16_t>(grey.cols - 1), nullptr};
  LatinLineResults r = Latin_SegmentRegions(&whole, bits.data(), grey.cols, grey.rows);
  std::vector<RowSpan> out;
  if (r != nullptr)
    for (const LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get()) out.push_back({s->top, s->bottom});
  return out;
}

std::string Show(const RowSpan& r) { return " " + std::to_string(r.top) + ".." + std::to_string(r.bottom); }

// Every drawn line is found, in order, within 2 rows at both ends.
void ExpectLines(const RenderedField& f, const std::string& what) {
  const std::vector<RowSpan> found = Lines(f.grey);
  std::string shown = ": found";
  for (const RowSpan& r : found) shown += Show(r);
  shown += ", drawn";
  for (const DrawnRows& d : f.drawn) shown += Show(d.all);
  // The counts must agree before the loop indexes both lists by i. A failed ASSERT leaves only
  // this helper, so the calling test goes on with its next face or size.
  ASSERT_EQ(found.size(), f.drawn.size()) << what << shown;
  for (size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(cardtest::RowsMatch(found[i], f.drawn[i])) << what << shown;
}

// For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string FaceName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(RenderedLinesTest, FieldsOfTwoAndThreeLines) {
  for (const std::string& face : cardtest::FieldFaces())
    for (int size : kSizes) {
      const std::string what = FaceName(face) + " " + std::to_string(size);
      ExpectLines(cardtest::RenderField({"Jane Doe", "Sales Manager"}, face, size), what + " two lines");
      ExpectLines(
          cardtest::RenderField({"Example Trading Ltd", "12 Harbour Road, Leeds", "Tel 0113 496 0123"}, face, size),
          what + " three lines");
    }
}

TEST(RenderedLinesTest, AccentsStayInTheirLine) {
  for (const std::string& face : cardtest::FieldFaces())
    for (int size : kSizes) {
      // A hex escape swallows every hex digit after it, so when changing these names split the
      // literal if a letter from a to f follows an escape.
      const RenderedField f = cardtest::RenderField(
          {"\xC3\x89lo\xC3\xAFse G\xC3\xA9rard-C\xC3\xB4t\xC3\xA9", "Marketing Director"}, face, size);
      // Accent marks taken for a line of their own would make three lines where two are drawn.
      ExpectLines(f, FaceName(face) + " " + std::to_string(size) + " accented line over a plain one");
    }
}

TEST(RenderedLinesTest, RulesAreNoLines) {
  LatinRunContext run;
  for (const std::string& face : cardtest::FieldFaces())
    for (int size : kSizes) {
      const std::string what = FaceName(face) + " " + std::to_string(size);
      // A rule under a name, half a size below its baseline.
      RenderedField named =
          cardtest::RenderField({"Jean Dupont", "Directeur commercial"}, face, size, {{0, 40, std::max(2, size / 12)}});
      // The rule is 2, 3 and 4 thick at sizes 24, 36 and 52. If it were taken for a line, the
      // count in ExpectLines would be off.
      ExpectLines(named, what + " rule under a name");
      // An underlined e-mail address: the rule crosses the descenders.
      const int thickness = std::max(1, size / 16);
      // Thickness is 1, 2 and 3 at the three sizes.
      RenderedField mail = cardtest::RenderField({"jean.dupont@example.org"}, face, size, {{0, 8, thickness}});
      ExpectLines(mail, what + " underlined address");

      // The underlined letters stay separate components: none spans more
      // than the widest two drawn letters.
      const std::vector<uint8_t> bits = cardtest::PackInk(mail.grey);
      // The widest drawn letter sets the scale for the component check, so the limit follows face
      // and size.
      int widest = 0;
      for (const cv::Rect& c : mail.truth[0].chars) widest = std::max(widest, c.width);
      ComponentSet set;
      Latin_InitComponentSet(&set);
      ASSERT_EQ(Latin_BuildComponents(run, &set, bits.data(), mail.grey.cols, mail.grey.rows, 1, 0), 1) << what;
      int widestComponent = 0;
      for (int i = 0; i < Latin_Size(set.components); ++i)
        widestComponent = std::max(widestComponent,
                                   Latin_ComponentWidth(set.components[static_cast<size_t>(i)].get()));
      // The address has 23 characters. With a box for each, at least 19 components must remain,
      // which leaves room for a few letters that touch. Letters joined by the rule would drop the
      // count far below that.
      EXPECT_GE(Latin_Size(set.components), static_cast<int>(mail.truth[0].chars.size()) - 4) << what;
      // With a widest letter of 20 columns the limit is 42: two touching letters pass, a run of
      // letters tied together by the rule does not.
      EXPECT_LE(widestComponent, 2 * widest + 2) << what;
      Latin_FreeComponents(&set);
    }
}

// Takes a rendered card through the card front, then checks each upright line image twice: the
// line finder must see one line in it, and the block splitter must cut it at the wide drawn gaps
// and nowhere else.
TEST(RenderedLinesTest, FrontLineImagesAreOneLineEach) {
  const cardtest::RenderedCard card = cardtest::RenderCardWithTruth(cardtest::CardScene{});
  LineImage* lines = nullptr;
  uint16_t count = 0, recWidth = 0, recHeight = 0;
  int32_t angle = 0;
  float scale = 0;
  CardBox box{};
  ASSERT_EQ(
      Card_PrepareCard(card.image.data, static_cast<int16_t>(card.image.cols), static_cast<int16_t>(card.image.rows),
                       &lines, &count, &angle, &recWidth, &recHeight, &scale, &box),
      0);
  // The rendered card is read at full scale, upright: line images are in
  // the card image's pixels.
  ASSERT_EQ(angle, 0);
  ASSERT_NEAR(scale, 1.0f, 1e-3);
  // There may be more images than drawn lines. The extra ones are skipped further down, once no
  // drawn line is found for them.
  ASSERT_GE(count, card.lines.size());
  int matched = 0;
  for (int i = 0; i < count; ++i) {
    const LineImage& li = lines[i];
    if (li.direction != 0) continue;
    const int w = li.right - li.left + 1, h = li.bottom - li.top + 1;
    LatinRegionNode whole{0, static_cast<int16_t>(h - 1), 0, static_cast<int16_t>(w - 1), nullptr};
    LatinLineResults r = Latin_SegmentRegions(&whole, li.bits, w, h);
    ASSERT_NE(r, nullptr);
    // This holds for images without a matching drawn line too, since the match is only looked up
    // afterwards.
    EXPECT_EQ(r->lineCount, 1) << "line image " << i;

    // The drawn line this image holds, and its gaps in the image's columns.
    const cardtest::TruthLine* t = nullptr;
    // The drawn ink must lie inside the image on all four sides, with 2 pixels of tolerance.
    for (const cardtest::TruthLine& l : card.lines)
      if (l.ink.y >= li.top - 2 && l.ink.y + l.ink.height - 1 <= li.bottom + 2 && l.ink.x >= li.left - 2 &&
          l.ink.x + l.ink.width - 1 <= li.right + 2)
        t = &l;
    if (t == nullptr) continue;
    ++matched;
    std::vector<cv::Rect> chars = t->chars;
    // The gap search below walks from left to right, so the boxes must be in order of their left
    // edge.
    std::sort(chars.begin(), chars.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
    // The gap limit is a fifth of the ink height but at least 20 columns: a height of 60 gives 20,
    // a height of 150 gives 30.
    const int g = std::max(20, t->ink.height / 5);
    struct Gap {
      int first, last;
    };
    std::vector<Gap> gaps;  // empty columns between drawn characters
    // reach is the last column covered by any box so far. Taking the maximum keeps it from moving
    // back when a box ends inside an earlier one, which would invent a gap.
    int reach = chars[0].x + chars[0].width - 1;
    for (size_t k = 1; k < chars.size(); ++k) {
      // Card columns become image columns by subtracting li.left. With reach 40, the next box at
      // 66 and li.left 10, the gap is 31..55, 25 columns wide.
      if (chars[k].x > reach + 1) gaps.push_back({reach + 1 - li.left, chars[k].x - 1 - li.left});
      reach = std::max(reach, chars[k].x + chars[k].width - 1);
    }
    const std::vector<LatinColumnBlock> blocks =
        Latin_SplitLineIntoBlocks(li.bits, static_cast<int16_t>(w), static_cast<int16_t>(h));
    ASSERT_FALSE(blocks.empty());
    int cuts = 0;
    for (size_t b = 0; b + 1 < blocks.size(); ++b, ++cuts) {
      // Each cut lies in a drawn gap at least G wide (2 columns of slack for
      // the boxes, which count only the darker half of each pixel).
      const int cutFirst = blocks[b].right, cutLast = blocks[b + 1].left - 1;
      // A block's right is read as one past its last column, so right 31 and a next left of 56
      // make the cut 31..55.
      const bool inWideGap = std::any_of(gaps.begin(), gaps.end(), [&](const Gap& d) {
        return d.first - 2 <= cutFirst && cutLast <= d.last + 2 && d.last - d.first + 1 >= g - 2;
      });
      EXPECT_TRUE(inWideGap) << t->text << ": cut " << cutFirst << ".." << cutLast;
    }
    const int wide = static_cast<int>(
        std::count_if(gaps.begin(), gaps.end(), [&](const Gap& d) { return d.last - d.first + 1 > g + 2; }));
    // The loop above only sees cuts that were made; the count also catches a wide gap left uncut.
    // With g at 20, gaps of 23 columns or more are counted.
    EXPECT_EQ(cuts, wide) << t->text;
  }
  // Unmatched images were passed over silently, so this total is what reveals a drawn line that
  // got no image.
  EXPECT_EQ(matched, static_cast<int>(card.lines.size()));
  Card_FreeLineImages(&lines, count);
}
