// A rendered slanted line whose 'd' leans over the space after its word:
// the box tightening measures the gap from the d's body and splits the
// words, then gives the d its own box back.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "latin/LetterClasses.h"
#include "latin/Records.h"
#include "latin/post/BoxTightening.h"
#include "latin/post/WordRegroup.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/RenderedField.h"

namespace {

using Region = std::unique_ptr<LatinLineResult>;

// A line drawn upright and sheared right by shear rows per column above the
// baseline, with each drawn character's ink box after the shear.
struct SlantedLine {
  // Ink is 0 and paper 255 with nothing between, because the shear copies only pixels darker than
  // 128 and writes them as 0.
  cv::Mat grey;
  std::vector<cv::Rect> boxes;
  std::vector<char32_t> codes;
};

// Draws the text upright first, then moves each inked pixel sideways by its height above the
// baseline. The canvas is 3 px tall with the baseline at 2 px, which leaves room for descenders.
SlantedLine Render(const std::string& text, const std::string& face, int px, double shear) {
  cv::Mat upright(px * 3, px * 10, CV_8UC1, cv::Scalar(255));
  const int baseline = px * 2;
  const cardtest::TruthLine truth = cardtest::DrawTextInFace(upright, text, 10, baseline, px, 0, face);
  SlantedLine line{cv::Mat(upright.size(), CV_8UC1, cv::Scalar(255)), {}, truth.charCodes};
  // With shear 0.5 a pixel 20 rows above the baseline moves 10 columns right, and one 6 rows below
  // it moves 3 left. The cast drops the fraction towards zero.
  auto x2 = [&](int x, int y) { return x + static_cast<int>((baseline - y) * shear); };
  for (int y = 0; y < upright.rows; ++y)
    for (int x = 0; x < upright.cols; ++x)
      if (upright.at<uint8_t>(y, x) < 128 && x2(x, y) >= 0 && x2(x, y) < upright.cols) line.grey.at<uint8_t>(y, x2(x, y)) = 0;
  // The shear moves ink only along its row, so top and height stay as drawn and just the left and
  // right edges are measured again.
  for (const cv::Rect& r : truth.chars) {
    // These start values describe an empty span, so each drawn box must hold ink; without any the
    // width would come out negative.
    int left = upright.cols, right = -1;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (upright.at<uint8_t>(y, x) < 128) {
          left = std::min(left, x2(x, y));
          right = std::max(right, x2(x, y));
        }
    line.boxes.emplace_back(left, r.y, right - left + 1, r.height);
  }
  return line;
}

// The line's characters, all slanted, as one word of one line of a region.
Region Lattice(const SlantedLine& s) {
  auto region = std::make_unique<LatinLineResult>();
  region->lines = std::make_unique<LatinWordSlot>();
  LatinWordSlot* line = region->lines.get();
  region->lineCount = 1;
  line->words = std::make_unique<LatinWordCand>();
  LatinWordCand* word = line->words.get();
  line->wordCount = 1;
  word->spacesBefore = 1;
  std::unique_ptr<LatinChar>* tail = &word->chars;
  bool first = true;
  for (size_t i = 0; i < s.boxes.size(); ++i) {
    const cv::Rect& b = s.boxes[i];
    *tail = std::make_unique<LatinChar>();
    LatinChar* c = tail->get();
    c->count = 1;
    c->codes[0] = static_cast<uint16_t>(s.codes[i]);
    c->scores[0] = 50;
    c->flags = 0x1;
    c->left = static_cast<int16_t>(b.x);
    // Record boxes include their last column and row: x = 10 with width 5 gives right = 14.
    c->right = static_cast<int16_t>(b.x + b.width - 1);
    c->top = static_cast<int16_t>(b.y);
    c->bottom = static_cast<int16_t>(b.y + b.height - 1);
    // The first character seeds both extremes, so the line's initial top and bottom never take
    // part.
    if (first || c->top < line->top) line->top = c->top;
    if (first || c->bottom > line->bottom) line->bottom = c->bottom;
    first = false;
    tail = &c->next;
    ++word->charCount;
  }
  word->top = line->top;
  word->bottom = line->bottom;
  word->left = word->chars->left;
  // The outer edges come from the first and last boxes, which relies on reading order and on at
  // least one character.
  word->right = s.boxes.back().x + s.boxes.back().width - 1;
  return region;
}

// Joins the words of the first line with '|', as in "and|it". Codes are narrowed to char, so this
// suits ASCII text only.
std::string Words(const LatinLineResult* r) {
  std::string s;
  for (const LatinWordCand* w = r->lines->words.get(); w != nullptr; w = w->next.get()) {
    if (!s.empty()) s += '|';
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) s += static_cast<char>(c->codes[0]);
  }
  return s;
}

TEST(ItalicGapTest, LeaningAscenderNoLongerClosesTheWordGap) {
  LatinRunContext run;
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  const std::string face = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  for (const std::string text : {"and it", "band in"})
    for (int px : {24, 32, 40}) {
      const SlantedLine s = Render(text, face, px, 0.5);
      const size_t d = text.find('d');
      // The space gets no box: "and it" has 6 characters and 5 boxes. The 'd' stands before the
      // space in both texts, so its text index is also its box index.
      ASSERT_EQ(s.boxes.size(), text.size() - 1);
      // Measured on the boxes alone the lean closes the gap.
      Region plain = Lattice(s);
      Latin_RegroupLineWords(plain.get());
      EXPECT_EQ(plain->lines->wordCount, 1) << text << " " << px;

      // A fresh lattice is needed, since regrouping works on the records in place.
      Region tight = Lattice(s);
      const std::vector<uint8_t> bits = cardtest::PackInk(s.grey);
      Latin_TightenCharBoxes(run, tight.get(), bits.data(), s.grey.cols);
      std::string want = text;
      want[want.find(' ')] = '|';
      ASSERT_EQ(Words(tight.get()), want) << px;
      const LatinWordCand* first = tight->lines->words.get();
      const LatinChar* dChar = first->chars.get();
      for (size_t i = 0; i < d; ++i) dChar = dChar->next.get();
      EXPECT_EQ(dChar->left, s.boxes[d].x);
      EXPECT_EQ(dChar->right, s.boxes[d].x + s.boxes[d].width - 1);
      // The first word's box must still enclose the 'd' after its full box is restored.
      EXPECT_GE(first->right, dChar->right);
      EXPECT_LE(first->left, dChar->left);
    }
}

}  // namespace
