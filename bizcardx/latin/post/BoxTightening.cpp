#include "post/BoxTightening.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "PassState.h"
#include "post/WordFlags.h"
#include "post/WordPostProcess.h"
#include "post/WordRegroup.h"

namespace {

template <typename T>
T* CopyOf(const T* from) {
  return new (std::nothrow) T(*from);
}

// Replaces *link by copies of the list from; children copies what a copied
// record holds in place of the original's. false when memory runs out: the
// copies made so far stay linked for the caller's release.
template <typename T, typename Children>
bool CopyList(const T* from, T** link, Children children) {
  *link = nullptr;
  for (; from != nullptr; from = from->next) {
    T* copy = CopyOf(from);
    if (copy == nullptr) return false;
    copy->next = nullptr;
    *link = copy;
    link = &copy->next;
    if (!children(copy)) return false;
  }
  return true;
}

bool CopyWords(LatinWordSlot* line) {
  return CopyList(line->words, &line->words, [](LatinWordCand* w) {
    return CopyList(w->chars, &w->chars, [](LatinChar*) { return true; });
  });
}

bool CopyLines(LatinLineResult* region) { return CopyList(region->lines, &region->lines, CopyWords); }

bool InkInRows(const uint8_t* image, int stride, int column, int r0, int r1) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (column & 7));
  for (int y = r0; y < r1; ++y)
    if ((image[static_cast<size_t>(y) * stride + (column >> 3)] & bit) != 0) return true;
  return false;
}

bool BodyAtTop(uint16_t c) {
  return (c >= 'A' && c <= 'Z' && c != 'T') || c == 'b' || c == 'd' || c == 'f' || c == 'h' || c == 'k' || c == 'l';
}
bool BodyAtBottom(uint16_t c) {
  return c == 'f' || c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y' || c == 'J';
}

// Pairs the characters of a line and of its copy in reading order, whatever
// words hold them; the rest of the line stays when the copy runs out.
void CopyBackLine(const LatinWordSlot* from, LatinWordSlot* to) {
  const LatinWordCand* cw = from->words;
  const LatinChar* cc = cw != nullptr ? cw->chars : nullptr;
  for (LatinWordCand* w = to->words; w != nullptr; w = w->next)
    for (LatinChar* c = w->chars; c != nullptr; c = c->next) {
      while (cc == nullptr && cw != nullptr) {
        cw = cw->next;
        cc = cw != nullptr ? cw->chars : nullptr;
      }
      if (cc == nullptr) return;
      w->top = std::min(w->top, cc->top);
      w->bottom = std::max(w->bottom, cc->bottom);
      w->left = std::min(w->left, cc->left);
      w->right = std::max(w->right, cc->right);
      c->top = cc->top;
      c->bottom = cc->bottom;
      c->left = cc->left;
      c->right = cc->right;
      cc = cc->next;
    }
}

}  // namespace

LatinLineResult* Latin_CopyRegions(const LatinLineResult* regions) {
  LatinLineResult* first = nullptr;
  if (CopyList(regions, &first, CopyLines)) return first;
  Latin_FreeCandidateList(first);
  return nullptr;
}

void Latin_TightenSlantedColumns(LatinRunContext& run, const uint8_t* image, int width, LatinLineResult* regions) {
  if (image == nullptr || width < 1) return;
  const int stride = (width + 7) / 8;
  // The run's field image also bounds the rows searched.
  const LatinPassState& st = run.pass;
  const int rows = image == st.currentImage && st.currentHeight > 0 ? st.currentHeight : INT_MAX;
  for (LatinLineResult* r = regions; r != nullptr; r = r->next)
    for (LatinWordSlot* s = r->lines; s != nullptr; s = s->next)
      for (LatinWordCand* w = s->words; w != nullptr; w = w->next)
        for (LatinChar* c = w->chars; c != nullptr; c = c->next) {
          const uint16_t code = c->codes[0];
          if ((c->flags & kCharSlanted) == 0 && code != 'f') continue;
          int r0 = c->top, r1 = c->bottom;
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
          for (int x = right; x > left && newRight < 0; --x)
            if (InkInRows(image, stride, x, r0, r1)) newRight = x;
          if (newLeft < 0 || newRight < 0) continue;
          c->left = static_cast<int16_t>(newLeft);
          c->right = static_cast<int16_t>(newRight);
        }
}

void Latin_CopyBackCharBoxes(const LatinLineResult* copy, LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr && copy != nullptr; r = r->next, copy = copy->next) {
    const LatinWordSlot* cs = copy->lines;
    for (LatinWordSlot* s = r->lines; s != nullptr && cs != nullptr; s = s->next, cs = cs->next) {
      CopyBackLine(cs, s);
      int words = 0, attrWords = 0;
      Latin_VoteWordAttributes(s, &words, &attrWords);
    }
  }
}

void Latin_TightenCharBoxes(LatinRunContext& run, LatinLineResult* regions, const uint8_t* image, int width) {
  LatinLineResult* copy = Latin_CopyRegions(regions);
  if (copy == nullptr) return;
  Latin_TightenSlantedColumns(run, image, width, regions);
  Latin_RegroupLineWords(regions);
  Latin_CopyBackCharBoxes(copy, regions);
  Latin_FreeCandidateList(copy);
}
