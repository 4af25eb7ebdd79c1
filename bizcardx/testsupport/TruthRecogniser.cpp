#include "testsupport/TruthRecogniser.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "card/Card50.h"
#include "win/codepage.h"

namespace cardtest {

namespace {

const RenderedCard* g_card = nullptr;

struct Found {
  const TruthLine* line;
  size_t index;
  int x, y, w, h;  // in the recognition image
};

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

int32_t TruthRecogniseLines(CharBuffer* result, uint8_t* orientation, int width, int height,
                            LineImage* lines, int count) {
  if (result == nullptr || orientation == nullptr) return kCardBadArgument;
  *orientation = 0;
  if (g_card == nullptr || lines == nullptr || count <= 0 || g_card->image.cols <= 0) return kCardNoCharacter;
  const double sx = static_cast<double>(width) / g_card->image.cols;
  const double sy = static_cast<double>(height) / g_card->image.rows;
  std::vector<std::vector<Found>> rows(static_cast<size_t>(count));
  size_t total = 0;
  for (const TruthLine& t : g_card->lines)
    for (size_t i = 0; i < t.chars.size() && i < t.charCodes.size(); ++i) {
      const cv::Rect& c = t.chars[i];
      const Found f{&t, i, static_cast<int>(c.x * sx), static_cast<int>(c.y * sy),
                    std::max(1, static_cast<int>(c.width * sx)), std::max(1, static_cast<int>(c.height * sy))};
      const int cx = f.x + f.w / 2, cy = f.y + f.h / 2;
      for (int k = 0; k < count; ++k) {
        const LineImage& l = lines[k];
        if (cx < l.left || cx > l.right || cy < l.top || cy > l.bottom) continue;
        if (rows[static_cast<size_t>(k)].size() < 255) {
          rows[static_cast<size_t>(k)].push_back(f);
          ++total;
        }
        break;
      }
    }
  if (total == 0) return kCardNoCharacter;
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
    std::stable_sort(row.begin(), row.end(), [&](const Found& a, const Found& b) {
      return vertical ? a.y < b.y : a.x < b.x;
    });
    for (size_t i = 0; i < row.size(); ++i, ++at) {
      const Found& f = row[i];
      CharRecord& r = result->chars[at];
      r.rowTop = vertical ? l.left : l.top;
      r.rowExtent = static_cast<int16_t>(vertical ? l.right - l.left + 1 : l.bottom - l.top + 1);
      r.rowLeft = vertical ? l.top : l.left;
      r.row = static_cast<uint8_t>(k);
      r.rowLength = static_cast<uint8_t>(row.size());
      r.indexInRow = static_cast<uint8_t>(i);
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
