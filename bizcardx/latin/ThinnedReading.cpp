/*
 * Supplies the parts for choosing between two readings of a text line: an image with its strokes
 * thinned, a stroke width to judge boldness by, and a tally of how well a reading turned out, with
 * a comparison of two tallies. The parts share no state; the caller joins them. Images are packed
 * rows of Latin_BytesPerRow bytes, the leftmost pixel in the highest bit.
 */
#include "ThinnedReading.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "AddressWords.h"
#include "BitRect.h"
#include "KnownWord.h"

namespace {

constexpr int kPoorScore = 100;  // a character read this far from its class or further

bool IsLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
bool IsPunctuation(uint16_t c) { return c < 128 && !IsLetter(c) && !IsDigit(c); }
// strchr also finds the closing NUL, so a code of 0 has to be ruled out first.
bool HasXHeight(uint16_t c) { return c != 0 && c < 128 && std::strchr("acemnorsuvwxz", c) != nullptr; }

// Calls run(first, last) for each horizontal ink run of row y.
template <typename Run>
void ForEachRun(const uint8_t* row, int width, Run run) {
  for (int x = 0; x < width;) {
    if (!Latin_BitAt(row, x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 < width && Latin_BitAt(row, end + 1)) ++end;
    run(x, end);
    x = end + 1;
  }
}

}  // namespace

std::vector<uint8_t> Latin_ThinBoldRuns(const uint8_t* image, int width, int height) {
  const size_t stride = static_cast<size_t>(Latin_BytesPerRow(width));
  std::vector<uint8_t> out(image, image + stride * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + static_cast<size_t>(y) * stride;
    // Runs are found in the untouched image and cleared in the copy, so a cleared pixel can't
    // affect the search.
    ForEachRun(image + static_cast<size_t>(y) * stride, width, [row](int first, int last) {
      // Shorter runs stay as they are, since three pixels would shrink to one. A run over columns
      // 6 to 9 loses bit 0x02 of the first byte and 0x40 of the second, leaving columns 7 and 8.
      if (last - first + 1 < 4) return;
      row[first >> 3] &= static_cast<uint8_t>(~(0x80 >> (first & 7)));
      row[last >> 3] &= static_cast<uint8_t>(~(0x80 >> (last & 7)));
    });
  }
  return out;
}

int Latin_MedianRunLength(const uint8_t* image, int width, int height) {
  const size_t stride = static_cast<size_t>(Latin_BytesPerRow(width));
  int counts[9] = {};  // runs of 1..7 pixels, and longer
  for (int y = 0; y < height; ++y)
    ForEachRun(image + static_cast<size_t>(y) * stride, width,
               [&counts](int first, int last) { ++counts[std::min(last - first + 1, 8)]; });
  int total = 0;
  for (int n : counts) total += n;
  // Returns the shortest length that covers half of the runs: for 2, 2, 3 and 5 that is 2. Without
  // ink, 0 >= 0 would hold at once, hence the test of total.
  for (int k = 1, seen = 0; k <= 8; ++k)
    if (2 * (seen += counts[k]) >= total && total > 0) return k;
  return 0;
}

LatinReadingQuality Latin_MeasureReading(const LatinLineResult* result) {
  LatinReadingQuality q;
  std::vector<int> heights;
  for (const LatinLineResult* r = result; r != nullptr; r = r->next.get())
    for (const LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get())
      for (const LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get()) {
        std::string text;
        for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
          const uint16_t code = c->count > 0 ? c->codes[0] : 0;
          ++q.chars;
          q.sum += c->scores[0];
          if (c->scores[0] >= kPoorScore) ++q.poor;
          if (HasXHeight(code)) heights.push_back(c->bottom - c->top + 1);
          // A character without a code or outside ASCII becomes '?', which counts as a mark:
          // trimmed at the word's ends, but inside the word it makes the word broken.
          text += code > 0 && code < 128 ? static_cast<char>(code) : '?';
        }
        // The word between its leading and closing marks.
        size_t from = 0, to = text.size();
        while (from < to && IsPunctuation(static_cast<uint8_t>(text[from]))) ++from;
        while (to > from && IsPunctuation(static_cast<uint8_t>(text[to - 1]))) --to;
        bool marks = false, digits = false;
        std::string lower;
        for (size_t i = from; i < to; ++i) {
          const uint16_t c = static_cast<uint8_t>(text[i]);
          if (IsLetter(c))
            lower += static_cast<char>(c | 0x20);
          else if (IsDigit(c))
            digits = true;
          else
            marks = true;
        }
        // Such words add nothing to the word counts, though their characters have already been
        // counted above. Words of one or two letters without marks are left out below as well.
        if (lower.empty() || digits || Latin_IsAddressWord(w) != 0) continue;
        if (marks) {
          ++q.broken;
        } else if (lower.size() >= 3) {
          ++(Latin_IsKnownWord(lower.data(), static_cast<int>(lower.size())) > 0 ? q.listed : q.unlisted);
        }
      }
  if (!heights.empty()) {
    // Only the middle element needs its sorted place; with an even count it is the upper of the
    // two middle ones.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    q.xHeight = heights[heights.size() / 2];
  }
  return q;
}

bool Latin_ReadsBetter(const LatinReadingQuality& a, const LatinReadingQuality& b) {
  // A broken word costs twice an unlisted one: 4 listed and 1 broken score 2, the same as 3 listed
  // and 1 unlisted, and the poor characters then decide.
  const int ka = a.listed - a.unlisted - 2 * a.broken, kb = b.listed - b.unlisted - 2 * b.broken;
  if (ka != kb) return ka > kb;
  if (a.poor != b.poor) return a.poor < b.poor;
  // Compares the mean scores without dividing: 300 over 10 characters beats 250 over 5, as 1500 <
  // 2500. A full tie gives false, so neither reading is better than its equal.
  return a.chars > 0 && b.chars > 0 && a.sum * b.chars < b.sum * a.chars;
}
