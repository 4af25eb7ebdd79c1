/*
 * Regroups the words of each line on narrowed letter boxes and then gives the letters their full
 * boxes back. Leaning letters overhang the gaps beside them, so Latin_TightenCharBoxes takes a
 * deep copy of the regions, shrinks the boxes to the columns of the letters' bodies, has the words
 * regrouped and restores the boxes from the copy. Restoring pairs characters by reading order, so
 * it doesn't depend on which word holds them, but the regrouping must keep the order of regions,
 * lines and characters.
 */
#include "post/BoxTightening.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "PassState.h"
#include "post/WordFlags.h"
#include "post/WordPostProcess.h"
#include "post/WordRegroup.h"

namespace {

// Copies the list from into *link, each record through copy.
template <typename T, typename Copy>
void CopyList(const T* from, std::unique_ptr<T>* link, Copy copy) {
  for (; from != nullptr; from = from->next.get()) {
    *link = copy(*from);
    link = &(*link)->next;
  }
}

std::unique_ptr<LatinChar> CopyChar(const LatinChar& c) { return std::make_unique<LatinChar>(c); }

std::unique_ptr<LatinWordCand> CopyWord(const LatinWordCand& w) {
  auto copy = std::make_unique<LatinWordCand>(Latin_WordFields(w));
  CopyList(w.chars.get(), &copy->chars, CopyChar);
  return copy;
}

// Copies a line or region record: its count and box, and its list through
// copyChild.
template <typename T, typename Child, typename CopyChild>
std::unique_ptr<T> CopyBoxed(const T& from, int16_t T::*count, std::unique_ptr<Child> T::*children,
                             CopyChild copyChild) {
  auto copy = std::make_unique<T>();
  copy.get()->*count = from.*count;
  copy->top = from.top;
  copy->bottom = from.bottom;
  copy->left = from.left;
  copy->right = from.right;
  CopyList((from.*children).get(), &(copy.get()->*children), copyChild);
  return copy;
}

std::unique_ptr<LatinWordSlot> CopyLine(const LatinWordSlot& l) {
  return CopyBoxed(l, &LatinWordSlot::wordCount, &LatinWordSlot::words, CopyWord);
}

std::unique_ptr<LatinLineResult> CopyRegion(const LatinLineResult& r) {
  return CopyBoxed(r, &LatinLineResult::lineCount, &LatinLineResult::lines, CopyLine);
}

// Row r1 itself is not searched. The leftmost pixel is the highest bit of its byte, so column 10
// is bit 0x20 of byte 1.
bool InkInRows(const uint8_t* image, int stride, int column, int r0, int r1) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (column & 7));
  for (int y = r0; y < r1; ++y)
    if ((image[static_cast<size_t>(y) * stride + (column >> 3)] & bit) != 0) return true;
  return false;
}

// Letters whose top quarter is skipped in the column search, as a leaning stem reaches out
// sideways there. 'T' is not among them: its bar at the top is what makes its width.
bool BodyAtTop(uint16_t c) {
  return (c >= 'A' && c <= 'Z' && c != 'T') || c == 'b' || c == 'd' || c == 'f' || c == 'h' || c == 'k' || c == 'l';
}
// The same for the bottom quarter. 'f' and 'J' are in both groups and are searched in their middle
// only.
bool BodyAtBottom(uint16_t c) {
  return c == 'f' || c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y' || c == 'J';
}

// Pairs the characters of a line and of its copy in reading order, whatever
// words hold them; the rest of the line stays when the copy runs out.
void CopyBackLine(const LatinWordSlot* from, LatinWordSlot* to) {
  const LatinWordCand* cw = from->words.get();
  const LatinChar* cc = cw != nullptr ? cw->chars.get() : nullptr;
  for (LatinWordCand* w = to->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
      // A loop, not a single step, because a word of the copy may have no characters.
      while (cc == nullptr && cw != nullptr) {
        cw = cw->next.get();
        cc = cw != nullptr ? cw->chars.get() : nullptr;
      }
      if (cc == nullptr) return;
      // The word's box only grows, enough to enclose the full boxes of the characters it now
      // holds.
      w->top = std::min(w->top, cc->top);
      w->bottom = std::max(w->bottom, cc->bottom);
      w->left = std::min(w->left, cc->left);
      w->right = std::max(w->right, cc->right);
      c->top = cc->top;
      c->bottom = cc->bottom;
      c->left = cc->left;
      c->right = cc->right;
      cc = cc->next.get();
    }
}

}  // namespace

LatinLineResults Latin_CopyRegions(const LatinLineResult* regions) {
  LatinLineResults first;
  CopyList(regions, &first, CopyRegion);
  return first;
}

void Latin_TightenSlantedColumns(LatinRunContext& run, const uint8_t* image, int width, LatinLineResult* regions) {
  if (image == nullptr || width < 1) return;
  const int stride = (width + 7) / 8;
  // The run's field image also bounds the rows searched.
  const LatinPassState& st = run.pass;
  const int rows = image == st.currentImage && st.currentHeight > 0 ? st.currentHeight : INT_MAX;
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get()) {
      // A line of upright glyphs with a few taken for slanted (the diagonals
      // of an 'M') keeps their serifs: only a slanted line leans over its gaps.
      int chars = 0, slanted = 0;
      for (const LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get())
        for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
          ++chars;
          slanted += (c->flags & kCharSlanted) != 0;
        }
      // More than a third of the line must be slanted: 4 of 10 characters are enough, 3 are not.
      const bool slantedLine = 3 * slanted > chars;
      for (LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get())
        for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
          const uint16_t code = c->codes[0];
          // An 'f' is narrowed even when upright or in an upright line, since its hook overhangs
          // its neighbour anyway.
          if (((c->flags & kCharSlanted) == 0 || !slantedLine) && code != 'f') continue;
          int r0 = c->top, r1 = c->bottom;
          // For a box from 10 to 43 q is 8: an 'h' is searched from row 18 to 42, an 'f' from 18
          // to 34. Letters in neither group keep their boxes.
          const int q = (r1 - r0 - 1) / 4;
          if (BodyAtTop(code)) r0 += q;
          if (BodyAtBottom(code)) r1 -= q;
          if ((r0 == c->top && r1 == c->bottom) || r0 > r1) continue;
          r0 = std::max(r0, 0);
          r1 = std::min(r1, rows);
          const int left = std::max<int>(c->left, 0), right = std::min<int>(c->right, width - 1);
          int newLeft = -1, newRight = -1;
          for (int x = left; x <= right && newLeft < 0; ++x)
            if (InkInRows(image, stride, x, r0, r1)) newLeft = x;
          // Stops before the left column, so a box one column wide, or one with ink in its first
          // column alone, finds no right edge and stays unchanged.
          for (int x = right; x > left && newRight < 0; --x)
            if (InkInRows(image, stride, x, r0, r1)) newRight = x;
          if (newLeft < 0 || newRight < 0) continue;
          c->left = static_cast<int16_t>(newLeft);
          c->right = static_cast<int16_t>(newRight);
        }
    }
}

// Regions and lines are paired purely by position and the walk ends with the shorter list.
void Latin_CopyBackCharBoxes(const LatinLineResult* copy, LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr && copy != nullptr; r = r->next.get(), copy = copy->next.get()) {
    const LatinWordSlot* cs = copy->lines.get();
    for (LatinWordSlot* s = r->lines.get(); s != nullptr && cs != nullptr; s = s->next.get(), cs = cs->next.get()) {
      CopyBackLine(cs, s);
      int words = 0, attrWords = 0;
      // Runs after the boxes are back, so the vote sees them at full size; the two counts are not
      // needed here.
      Latin_VoteWordAttributes(s, &words, &attrWords);
    }
  }
}

void Latin_TightenCharBoxes(LatinRunContext& run, LatinLineResult* regions, const uint8_t* image, int width) {
  // Must come before the tightening, which overwrites the boxes in place. It is null only when
  // there are no regions.
  const LatinLineResults copy = Latin_CopyRegions(regions);
  if (copy == nullptr) return;
  Latin_TightenSlantedColumns(run, image, width, regions);
  Latin_RegroupLineWords(regions);
  Latin_CopyBackCharBoxes(copy.get(), regions);
}
