// Stand-ins of the word passes that are still to come; each says so. They
// keep the pass order and what each pass leaves behind, and no more.
#include "latin/PassStages.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/RereadUnresolved.h"
#include "latin/WordGaps.h"
#include "latin/WordGuideLines.h"
#include "latin/post/GlyphPixels.h"
#include "latin/post/WordPostProcess.h"

namespace {

// The guide lines and the re-reading of unresolved glyphs in their full
// versions, behind the table's signatures.
void WordGuideLines(LatinWordCand* word) { Latin_WordGuideLines(word, &Latin_CurrentLineMetrics); }

int RereadUnresolved(int k, const LatinChar* glyph, const LatinWordCand* word, LatinChar* out) {
  const int rows[2] = {glyph->top, glyph->bottom}, columns[2] = {glyph->left, glyph->right};
  const int wordRows[2] = {word->top, word->bottom}, wordColumns[2] = {word->left, word->right};
  return Latin_RereadUnresolved(k, out, rows, columns, wordRows, wordColumns);
}

// Stand-in regrouping: the line's characters in one chain, split into words
// where the raw gaps classify as spaces.
void RegroupLineWords(LatinWordSlot* line) {
  if (line == nullptr || line->words == nullptr) return;
  const int16_t firstCounter = line->words->spacesBefore;
  std::vector<LatinChar*> chars;
  long long heights = 0;
  for (LatinWordCand* w = line->words; w != nullptr; w = w->next)
    for (LatinChar* ch = w->chars; ch != nullptr; ch = ch->next) {
      chars.push_back(ch);
      heights += ch->bottom - ch->top + 1;
    }
  if (chars.empty()) return;
  const int n = static_cast<int>(chars.size());
  std::vector<int> gaps(static_cast<size_t>(n) + 1, 0), kinds(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i) gaps[static_cast<size_t>(i)] = chars[i]->left - chars[i - 1]->right - 1;
  const int threshold = static_cast<int>((heights / n + 4) / 15);
  if (Latin_ClassifyGaps(gaps.data(), kinds.data(), n, threshold) == 0) return;
  std::vector<LatinWordCand*> built;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && kinds[static_cast<size_t>(j)] != 1) ++j;
    auto* w = static_cast<LatinWordCand*>(std::calloc(1, sizeof(LatinWordCand)));
    if (w == nullptr) {
      for (LatinWordCand* b : built) {
        b->chars = nullptr;
        std::free(b);
      }
      return;  // the old words stand
    }
    w->spacesBefore = built.empty() ? firstCounter : 1;
    w->top = w->left = INT16_MAX;
    w->bottom = w->right = INT16_MIN;
    w->chars = chars[static_cast<size_t>(i)];
    for (int k = i; k < j; ++k) {
      LatinChar* ch = chars[static_cast<size_t>(k)];
      ch->next = k + 1 < j ? chars[static_cast<size_t>(k) + 1] : nullptr;
      w->top = std::min(w->top, ch->top);
      w->bottom = std::max(w->bottom, ch->bottom);
      w->left = std::min(w->left, ch->left);
      w->right = std::max(w->right, ch->right);
    }
    w->charCount = static_cast<int16_t>(j - i);
    built.push_back(w);
    i = j;
  }
  for (LatinWordCand* w = line->words; w != nullptr;) {
    LatinWordCand* next = w->next;
    std::free(w);
    w = next;
  }
  for (size_t i = 0; i + 1 < built.size(); ++i) built[i]->next = built[i + 1];
  line->words = built.front();
  line->wordCount = static_cast<int16_t>(built.size());
}

// Stand-ins: no box tightening, no m / rn repair.
void TightenCharBoxes(LatinLineResult*, const uint8_t*, int) {}
void RepairMAndRn(LatinLineResult*) {}
// Stand-in final pass: the shapes back to their own setting.
void FinalWordPass(LatinLineResult*, LatinTextBlock*, const uint8_t*, int) { Latin_SetOwnShapes(); }

int TopJoinsLeft(const LatinBox* box) { return Latin_TopJoinsLeft(box->left, box->top, box->right, box->bottom); }

constexpr LatinPassStages kDefaults{WordGuideLines,
                                    RereadUnresolved,
                                    RegroupLineWords,
                                    Latin_PostProcessWords,
                                    TightenCharBoxes,
                                    RepairMAndRn,
                                    FinalWordPass,
                                    Latin_ClearWorkFlags,
                                    TopJoinsLeft};
LatinPassStages g_stages = kDefaults;

}  // namespace

LatinPassStages& Latin_PassStages() { return g_stages; }
const LatinPassStages& Latin_DefaultPassStages() { return kDefaults; }

void Latin_SetOwnShapes() { Latin_ResetShapeAliases(); }

void Latin_SetAliasShapes() {
  auto set = [](char code, char family) { Latin_ShapeFamily[static_cast<uint8_t>(code)] = static_cast<uint8_t>(family); };
  set('^', 'A');
  set('A', 'A');
  set('7', 'T');
  set('T', 'T');
  set('2', 'z');
  set('D', 'o');
  set('r', 't');
  set('t', 't');
  set('f', 't');
}
