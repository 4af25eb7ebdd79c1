/*
 * Answers a recognition call from a rendered card's truth instead of reading pixels. SetTruthCard
 * leaves the card in a global that each later call reads. TruthRecogniseLines maps every drawn
 * character's centre into the recognition image, hands it to the first line image that holds it,
 * then sorts each line and writes records, codes and classes in parallel arrays, line after line.
 */
#include "testsupport/TruthRecogniser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bizcardx/Card50.h"
#include "win/codepage.h"

namespace cardtest {

namespace {

// Borrowed, not owned; while it is null every run with valid arguments reports kCardNoCharacter.
const RenderedCard* g_card = nullptr;

struct Found {
  const TruthLine* line;
  size_t index;
  int x, y, w, h;  // in the recognition image
};

// Fills both bytes in every case: 'A' gives 41 00, a two-byte GBK character its lead and trail
// byte, and one the code page lacks '?' and 0.
void Code(char32_t ch, uint8_t* out) {
  out[0] = out[1] = 0;
  if (ch < 0x80) {
    out[0] = static_cast<uint8_t>(ch);
    return;
  }
  bool lost = false;
  const std::string gbk = win::FromUtf16(std::u16string(1, static_cast<char16_t>(ch)), 936, &lost);
  if (lost || gbk.empty()) {
    out[0] = '?';
    return;
  }
  out[0] = static_cast<uint8_t>(gbk[0]);
  if (gbk.size() > 1) out[1] = static_cast<uint8_t>(gbk[1]);
}

}  // namespace

void SetTruthCard(const RenderedCard* card) { g_card = card; }

int32_t TruthRecogniseLines(CardRun&, CharBuffer* result, uint8_t* orientation, int width, int height,
                            LineImage* lines, int count) {
  if (result == nullptr || orientation == nullptr) return kCardBadArgument;
  *orientation = 0;
  if (g_card == nullptr || lines == nullptr || count <= 0 || g_card->image.cols <= 0) return kCardNoCharacter;
  // The engine turns a skewed card upright about the image centre into an
  // image that holds the whole turned one, then scales it to width x height.
  const double imageCols = g_card->image.cols, imageRows = g_card->image.rows;
  const double a = g_card->scene.skewDegrees * std::acos(-1.0) / 180.0;
  const double cosA = std::cos(a), sinA = std::sin(a);
  // The divisor is the width of the box around the turned card image: 1600 x 1200 at 10 degrees
  // needs about 1784 x 1460, so a width of 1784 gives a scale near 1.
  const double sx = width / (imageCols * std::abs(cosA) + imageRows * std::abs(sinA));
  const double sy = height / (imageCols * std::abs(sinA) + imageRows * std::abs(cosA));
  std::vector<std::vector<Found>> rows(static_cast<size_t>(count));
  size_t total = 0;
  for (const TruthLine& t : g_card->lines)
    for (size_t i = 0; i < t.chars.size() && i < t.charCodes.size(); ++i) {
      const cv::Rect& c = t.chars[i];
      const double dx = c.x + c.width / 2.0 - imageCols / 2, dy = c.y + c.height / 2.0 - imageRows / 2;
      // Undoes the skew about the centre: at 10 degrees a character 400 pixels along the centre
      // line has dx 393.9 and dy 69.5, which come back as 400 and 0.
      const int cx = static_cast<int>(width / 2.0 + sx * (dx * cosA + dy * sinA));
      const int cy = static_cast<int>(height / 2.0 + sy * (dy * cosA - dx * sinA));
      // The box of an upright character: the drawn one holds its turned corners.
      const int w = std::max(1, static_cast<int>(sx * (c.width - c.height * std::abs(sinA))));
      const int h = std::max(1, static_cast<int>(sy * (c.height - c.width * std::abs(sinA))));
      const Found f{&t, i, cx - w / 2, cy - h / 2, w, h};
      for (int k = 0; k < count; ++k) {
        const LineImage& l = lines[k];
        if (cx < l.left || cx > l.right || cy < l.top || cy > l.bottom) continue;
        // Row length and index are stored in bytes, so a line keeps 255 characters; further ones
        // are dropped, not passed to another line.
        if (rows[static_cast<size_t>(k)].size() < 255) {
          rows[static_cast<size_t>(k)].push_back(f);
          ++total;
        }
        break;
      }
    }
  if (total == 0) return kCardNoCharacter;
  // Zeroed memory leaves the record fields not set below at 0. On success the arrays stay with the
  // result, for the caller to release.
  result->chars = static_cast<CharRecord*>(std::calloc(total, sizeof(CharRecord)));
  result->codes = static_cast<uint8_t*>(std::calloc(2 * total, 1));
  result->classes = static_cast<uint8_t*>(std::calloc(total, 1));
  if (result->chars == nullptr || result->codes == nullptr || result->classes == nullptr) {
    std::free(result->chars);
    std::free(result->codes);
    std::free(result->classes);
    *result = CharBuffer{};
    return kCardNoMemory;
  }
  result->count = static_cast<uint16_t>(total);
  size_t at = 0;
  for (int k = 0; k < count; ++k) {
    std::vector<Found>& row = rows[static_cast<size_t>(k)];
    const LineImage& l = lines[k];
    const bool vertical = l.direction != 0;
    // Reading order is by top edge on vertical lines and by left edge on others; ties keep the
    // drawing order.
    std::stable_sort(row.begin(), row.end(), [&](const Found& a, const Found& b) {
      return vertical ? a.y < b.y : a.x < b.x;
    });
    for (size_t i = 0; i < row.size(); ++i, ++at) {
      const Found& f = row[i];
      CharRecord& r = result->chars[at];
      // Row fields swap axes on vertical lines: left 100, right 139, top 50 give rowTop 100,
      // rowExtent 40, rowLeft 50. The character's own box keeps image axes.
      r.rowTop = vertical ? l.left : l.top;
      r.rowExtent = static_cast<int16_t>(vertical ? l.right - l.left + 1 : l.bottom - l.top + 1);
      r.rowLeft = vertical ? l.top : l.left;
      r.row = static_cast<uint8_t>(k);
      r.rowLength = static_cast<uint8_t>(row.size());
      r.indexInRow = static_cast<uint8_t>(i);
      // A line's last character always ends a word, even if the drawn word goes on elsewhere.
      // f.index counts in the drawn line, i in the sorted row.
      const bool wordEnd = i + 1 == row.size() || f.line->wordEnds[f.index];
      r.flags = static_cast<uint8_t>((wordEnd ? kCharSpaceAfter : 0) | (vertical ? kCharVerticalLine : 0));
      r.top = static_cast<int16_t>(f.y);
      r.left = static_cast<int16_t>(f.x);
      r.height = static_cast<int16_t>(f.h);
      r.width = static_cast<int16_t>(f.w);
      Code(f.line->charCodes[f.index], result->codes + 2 * at);
      result->classes[at] = 'A';
    }
  }
  return 0;
}

}  // namespace cardtest
