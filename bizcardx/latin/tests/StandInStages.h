// The word passes as they stood before the word post-processing was built
// (words split at every gap that classifies as a space, no post-processing,
// no box tightening, no top-join test): the "before" table that the
// accuracy tests and the line benchmark compare the present passes with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "latin/PassStages.h"
#include "latin/Records.h"
#include "latin/WordGaps.h"

struct LatinRunContext;

namespace standin {

inline void RegroupLine(LatinWordSlot* line) {
  if (line == nullptr || line->words == nullptr) return;
  const int16_t firstCounter = line->words->spacesBefore;
  std::vector<LatinChar*> chars;
  long long heights = 0;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) {
      chars.push_back(ch);
      heights += ch->bottom - ch->top + 1;
    }
  if (chars.empty()) return;
  const int n = static_cast<int>(chars.size());
  std::vector<int> gaps(static_cast<size_t>(n) + 1, 0), kinds(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i) gaps[static_cast<size_t>(i)] = chars[i]->left - chars[i - 1]->right - 1;
  const int threshold = static_cast<int>((heights / n + 4) / 15);
  if (Latin_ClassifyGaps(gaps.data(), kinds.data(), n, threshold) == 0) return;
  // The line's characters as one chain, cut again where each word starts.
  std::unique_ptr<LatinChar> chain;
  std::unique_ptr<LatinChar>* tail = &chain;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    *tail = std::move(w->chars);
    while (*tail != nullptr) tail = &(*tail)->next;
  }
  std::unique_ptr<LatinWordCand> words;
  std::unique_ptr<LatinWordCand>* wordTail = &words;
  int16_t built = 0;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && kinds[static_cast<size_t>(j)] != 1) ++j;
    *wordTail = std::make_unique<LatinWordCand>();
    LatinWordCand* w = wordTail->get();
    wordTail = &w->next;
    w->spacesBefore = built == 0 ? firstCounter : 1;
    w->top = w->left = INT16_MAX;
    w->bottom = w->right = INT16_MIN;
    w->chars = std::move(i == 0 ? chain : chars[static_cast<size_t>(i) - 1]->next);
    for (int k = i; k < j; ++k) {
      const LatinChar* ch = chars[static_cast<size_t>(k)];
      w->top = std::min(w->top, ch->top);
      w->bottom = std::max(w->bottom, ch->bottom);
      w->left = std::min(w->left, ch->left);
      w->right = std::max(w->right, ch->right);
    }
    w->charCount = static_cast<int16_t>(j - i);
    ++built;
    i = j;
  }
  line->words = std::move(words);
  line->wordCount = built;
}

inline void RegroupLineWords(LatinRunContext&, LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get())
      if (s->words != nullptr && s->bottom - s->top < 501) RegroupLine(s);
}

inline LatinTextBlocks PostProcessWords(LatinRunContext&, LatinLineResult*) { return {}; }
inline void TightenCharBoxes(LatinRunContext&, LatinLineResult*, const uint8_t*, int) {}
inline int TopJoinsLeft(LatinRunContext&, const LatinBox*) { return 0; }

// The present table with the word passes put back as they stood.
inline LatinPassStages Stages() {
  LatinPassStages s = Latin_DefaultPassStages();
  s.regroupLineWords = RegroupLineWords;
  s.postProcessWords = PostProcessWords;
  s.tightenCharBoxes = TightenCharBoxes;
  s.topJoinsLeft = TopJoinsLeft;
  return s;
}

}  // namespace standin
