// Cards whose lines are drawn glyph by glyph in a chosen font face (the
// card renderer has one face), read through the card export, and the
// character error of the rows read against the text.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "GlyphRender.h"
#include "bizcardx/Card50.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/EditDistance.h"
#include "win/codepage.h"

namespace linerectest {

using testsupport::EditDistance;

inline std::u32string U32(const std::string& utf8) {
  const std::u16string u = win::ToUtf16(utf8, CP_UTF8);
  return std::u32string(u.begin(), u.end());
}

// The face that draws ch: font, or the renderer's next face that has it.
inline int FaceFor(GlyphRenderer& r, int font, char32_t ch) {
  while (font + 1 < r.FontCount() && !r.HasChar(font, ch)) ++font;
  return font;
}

// Sets a glyph's ink into the image with its top left at (x, y0), clipped.
inline void Blit(cv::Mat& grey, const BitGlyph& g, int x, int y0) {
  for (int y = 0; y < g.height; ++y)
    for (int gx = 0; gx < g.width; ++gx)
      if ((g.bits[y * g.stride + gx / 8] & (0x80 >> (gx % 8))) && y0 + y >= 0 && y0 + y < grey.rows &&
          x + gx < grey.cols)
        grey.at<uint8_t>(y0 + y, x + gx) = 25;
}

// Draws a line glyph by glyph with its top at top; the column after it.
inline int DrawLine(cv::Mat& grey, const std::string& line, GlyphRenderer& r, int font, int pixels,
                    int x, int top) {
  for (char32_t ch : U32(line)) {
    BitGlyph g;
    if (ch == U' ' || !r.Render(FaceFor(r, font, ch), ch, pixels, 128, &g)) {
      x += pixels / 2;
      continue;
    }
    // Marks sit where they sit in text: low, or in the middle.
    const bool low = ch == U'.' || ch == U',' || ch == U'，' || ch == U'。' || ch == U'_';
    Blit(grey, g, x, low ? top + pixels - g.height : top + (pixels - g.height) / 2);
    x += g.width + pixels / 12;
  }
  return x;
}

// The line set as text is: each glyph on the baseline, `ascent` pixels
// under top (four fifths of the size when 0). Returns the pen's end.
inline int SetLine(cv::Mat& grey, const std::string& line, GlyphRenderer& r, int font, int pixels, int x,
                   int top, int ascent = 0) {
  const int baseline = top + (ascent > 0 ? ascent : 4 * pixels / 5);
  for (char32_t ch : U32(line)) {
    BitGlyph g;
    if (ch == U' ' || !r.Render(FaceFor(r, font, ch), ch, pixels, 128, &g)) {
      x += pixels / 2;
      continue;
    }
    Blit(grey, g, x, baseline - g.rise);
    x += g.width + pixels / 12;
  }
  return x;
}

// A blank card on the desk with the lines drawn from its top left.
inline cv::Mat CardWithLines(const std::vector<std::string>& lines, GlyphRenderer& r, int font,
                             int pixels) {
  cardtest::CardScene scene;
  scene.lines = {};
  cv::Mat card = cardtest::RenderCard(scene);
  int top = 200;
  for (const std::string& line : lines) {
    DrawLine(card, line, r, font, pixels, 220, top);
    top += pixels * 2;
  }
  return card;
}

// The rows of the card buffer as UTF-8 text, through the field stage.
inline std::vector<std::string>& ReadRows() {
  static std::vector<std::string> rows;
  return rows;
}

inline CardStageTable& SavedStages() {
  static CardStageTable saved;
  return saved;
}

inline int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                        int16_t width, int16_t height, int32_t language) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    if (result->chars[i].indexInRow == 0 || ReadRows().empty()) ReadRows().emplace_back();
    const char b[2] = {static_cast<char>(result->codes[2 * i]),
                       static_cast<char>(result->codes[2 * i + 1])};
    ReadRows().back() +=
        win::FromUtf16(win::ToUtf16(std::string_view(b, b[1] ? 2 : 1), 936), CP_UTF8);
  }
  return SavedStages().classifyFields(result, fields, count, rect, width, height, language);
}

// The card's rows as read through the export; the status in *status.
inline std::vector<std::string> ReadCard(const cv::Mat& card, int32_t* status,
                                         uint8_t* orientation = nullptr) {
  ReadRows().clear();
  SavedStages() = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  *status = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale,
                                        card.data, card.cols, card.rows, 1);
  Card_Stages() = SavedStages();
  // The angle holds the quarter turns that made the card upright.
  if (orientation != nullptr) {
    const double quarter = 3.14159265 * 0.5 * 65536;
    *orientation = static_cast<uint8_t>((static_cast<int>(std::lround(-angle / quarter)) % 4 + 4) % 4);
  }
  if (out != card.data) Card50_FreeImage(out);
  return ReadRows();
}


// The text without spaces, and full-width punctuation as the card reads it.
inline std::u32string Comparable(const std::string& s) {
  std::u32string out;
  for (char32_t c : U32(s)) {
    if (c == U' ') continue;
    if (c == U'：') c = U':';
    out += c;
  }
  return out;
}

// For each line, the row closest to it: errors and characters in total.
struct LineScore {
  int errors = 0;
  int chars = 0;
  std::vector<std::string> best;
};
inline LineScore ScoreRows(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
  LineScore s;
  for (const std::string& line : lines) {
    const std::u32string want = Comparable(line);
    int best = static_cast<int>(want.size());
    std::string bestRow;
    for (const std::string& row : rows) {
      const int e = EditDistance(want, Comparable(row));
      if (e < best) {
        best = e;
        bestRow = row;
      }
    }
    s.errors += best;
    s.chars += static_cast<int>(want.size());
    s.best.push_back(bestRow);
  }
  return s;
}

}  // namespace linerectest
