#include "LineRecogniser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "AdaptivePrototypes.h"
#include "BitRect.h"
#include "BlockRecognition.h"
#include "ClassifyCache.h"
#include "ColumnBlocks.h"
#include "Dictionaries.h"
#include "LetterClasses.h"
#include "LineImage.h"
#include "PassStages.h"
#include "PassState.h"
#include "WordImagePool.h"

namespace {

void UnsetLines(LatinRunContext& run) {
  LatinZoneGuess& g = run.lineMetrics;
  g.upperLine = g.meanLine = g.baseLine = g.descLine = -2;
}

LatinChar* CopyChar(const LatinChar& from) {
  LatinChar* ch = Latin_NewChar();
  if (ch != nullptr) {
    *ch = from;
    ch->next = nullptr;
  }
  return ch;
}

void MakeUnresolved(LatinChar* ch) {
  ch->count = 1;
  std::memset(ch->codes, 0, sizeof(ch->codes));
  std::memset(ch->scores, 0, sizeof(ch->scores));
  ch->codes[0] = '~';
  ch->scores[0] = 200;
}

struct RegionsFree {
  void operator()(LatinLineResult* r) const { Latin_FreeCandidateList(r); }
};

// The words a line is read into, freed unless the line takes them.
struct WordChain {
  LatinWordCand* head = nullptr;
  LatinWordCand* tail = nullptr;
  WordChain() = default;
  WordChain(const WordChain&) = delete;
  WordChain& operator=(const WordChain&) = delete;
  ~WordChain() { Latin_FreeWordCands(head); }
};

}  // namespace

void Latin_WordPostPass(LatinRunContext& run, LatinWordSlot* line, LatinWordCand* word, LatinChar* scratch) {
  LatinPassState& st = run.pass;
  const LatinPassStages& stages = Latin_PassStages();
  Latin_SetAliasShapes(run);
  st.currentLine = line;
  st.splitterOnce = 0;
  UnsetLines(run);
  run.lineMetrics.seen = 0;
  st.slant = 0;
  stages.wordGuideLines(run, word);

  int k = 0;
  LatinChar* before = nullptr;
  for (LatinChar* ch = word->chars; ch != nullptr;) {
    LatinChar* next = ch->next;
    if (ch->count == 2 && ch->codes[1] == 0) {
      (before != nullptr ? before->next : word->chars) = next;
      Latin_DeleteChar(ch);
      --word->charCount;
      ch = next;
      continue;
    }
    if (ch->count != 0) {
      before = ch;
      ch = next;
      continue;
    }
    const int index = k++;
    int n = 0;
    if (ch->bottom - ch->top < 250) {
      // The k-th unresolved character reads the k-th stored glyph; a missing
      // one reads nothing.
      const LatinWordImagePool* pool = run.wordImagePool.get();
      const bool stored = pool != nullptr && index < static_cast<int>(pool->size());
      if (stored) n = stages.rereadUnresolved(run, index, ch, word, scratch);
    }
    if (n <= 0) {
      MakeUnresolved(ch);
      before = ch;
      ch = next;
      continue;
    }
    uint32_t firstFlag = ch->flags & 0x10, lastFlag = ch->flags & 0x20;
    if (before != nullptr && (before->flags & 0x20) != 0) firstFlag = 0x10;
    if (next != nullptr && (next->flags & 0x10) != 0) lastFlag = 0x20;
    LatinChar* head = nullptr;
    LatinChar* tail = nullptr;
    int made = 0;
    for (int i = 0; i < n; ++i) {
      LatinChar copy = scratch[i];
      copy.top = static_cast<int16_t>(copy.top + ch->top);
      copy.bottom = static_cast<int16_t>(copy.bottom + ch->top);
      copy.left = static_cast<int16_t>(copy.left + ch->left);
      copy.right = static_cast<int16_t>(copy.right + ch->left);
      if (i == 0) copy.flags = (copy.flags & ~0x10u) | firstFlag;
      if (i == n - 1) copy.flags = (copy.flags & ~0x20u) | lastFlag;
      LatinChar* c = CopyChar(copy);
      if (c == nullptr) break;
      (tail != nullptr ? tail->next : head) = c;
      tail = c;
      ++made;
    }
    if (made == 0) {
      MakeUnresolved(ch);
      return;
    }
    tail->flags = (tail->flags & ~0x20u) | lastFlag;
    tail->next = next;
    (before != nullptr ? before->next : word->chars) = head;
    Latin_DeleteChar(ch);
    word->charCount = static_cast<int16_t>(word->charCount + made - 1);
    before = tail;
    ch = next;
    if (made < n) return;
  }
}

int Latin_RecogniseTextLine(LatinRunContext& run, const uint8_t* image, int width, int height, LatinWordSlot* line,
                            const LatinWordSlot* previousLine, uint32_t regionRows, uint32_t regionColumns) {
  LatinPassState& st = run.pass;
  std::vector<LatinChar> buffer(kLatinBlockChars, LatinChar{});
  // The node's limits clipped to the image.
  const int rTop = std::max(Latin_PairLow(regionRows), 0), rBottom = std::min(Latin_PairHigh(regionRows), height - 1);
  const int rLeft = std::max(Latin_PairLow(regionColumns), 0);
  const int rRight = std::min(Latin_PairHigh(regionColumns), width - 1);
  const int lineLeft = std::max<int>(line->left, rLeft), lineRight = std::min<int>(line->right, rRight);
  const int lineTop = std::max<int>(line->top, rTop), lineBottom = std::min<int>(line->bottom, rBottom);
  std::vector<uint8_t> lineImage;
  uint32_t outRows = 0, outColumns = 0;
  {
    std::vector<int16_t> lower(static_cast<size_t>(width)), upper(static_cast<size_t>(width));
    Latin_LineGapProfiles(previousLine, lower.data(), upper.data(), line, rBottom + 1, width);
    if (rTop > rBottom || rLeft > rRight ||
        Latin_ExtractLineImage(image, width, height, line->words, &lineImage, &outRows, &outColumns, lower.data(),
                               upper.data(), Latin_PackPair(lineTop, lineBottom), Latin_PackPair(lineLeft, lineRight),
                               Latin_PackPair(rTop, rBottom)) == 0)
      return 0;
  }
  Latin_FreeWordCands(line->words);
  line->words = nullptr;
  line->wordCount = 0;

  const int top = Latin_PairLow(outRows), bottom = Latin_PairHigh(outRows);
  const int left = Latin_PairLow(outColumns), right = Latin_PairHigh(outColumns);
  const int lw = right - left + 1, lh = bottom - top + 1;
  const std::vector<LatinColumnBlock> blocks =
      Latin_SplitLineIntoBlocks(lineImage.data(), static_cast<int16_t>(lw), static_cast<int16_t>(lh));
  st.currentLine = line;
  WordChain chain;
  int words = 0, total = 0;
  bool stop = false;
  for (auto block = blocks.begin(); block != blocks.end() && !stop; ++block) {
    int start = block->left, end = block->right;
    const std::vector<uint8_t> cut = Latin_CutAlignedColumns(lineImage.data(), lw, lh, &start, &end);
    if (cut.empty()) continue;
    UnsetLines(run);
    st.blockBox = {static_cast<int16_t>(left + start), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + end - 1), static_cast<int16_t>(bottom)};
    Latin_ResetWordImagePool(run);
    Latin_ClassifyCacheClear(run);
    Latin_SetOwnShapes(run);
    LatinBox ink{};
    const int n = Latin_RecogniseBlock(run, buffer.data(), cut.data(), end - start + 1, lh, &ink);
    if (n <= 0) continue;
    auto* word = Latin_NewWordCand();
    if (word == nullptr) break;
    word->spacesBefore = 1;
    word->top = static_cast<int16_t>(ink.top + top);
    word->bottom = static_cast<int16_t>(ink.bottom + top);
    word->left = block->left;
    word->right = block->right;
    LatinChar* last = nullptr;
    for (int i = 0; i < n; ++i) {
      LatinChar shifted = buffer[static_cast<size_t>(i)];
      shifted.top = static_cast<int16_t>(shifted.top + top);
      shifted.bottom = static_cast<int16_t>(shifted.bottom + top);
      shifted.left = static_cast<int16_t>(shifted.left + left + start);
      shifted.right = static_cast<int16_t>(shifted.right + left + start);
      LatinChar* ch = CopyChar(shifted);
      if (ch == nullptr) {
        stop = true;
        break;
      }
      (last != nullptr ? last->next : word->chars) = ch;
      last = ch;
      ++word->charCount;
    }
    (chain.tail != nullptr ? chain.tail->next : chain.head) = word;
    chain.tail = word;
    ++words;
    Latin_WordPostPass(run, line, word, buffer.data());
    total += word->charCount;
  }
  line->words = std::exchange(chain.head, nullptr);
  line->wordCount = static_cast<int16_t>(words);
  line->top = static_cast<int16_t>(std::max(top, 0));
  line->bottom = static_cast<int16_t>(std::min(bottom, height - 1));
  line->left = static_cast<int16_t>(left);
  line->right = static_cast<int16_t>(right);
  return total;
}

int Latin_RecogniseAllLines(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width, int height,
                            const LatinRegionNode* regions) {
  UnsetLines(run);
  run.pass.splitterOnce = 0;
  Latin_SetOwnShapes(run);
  int total = 0;
  const LatinRegionNode* node = regions;
  for (LatinLineResult* r = lines; r != nullptr && node != nullptr; r = r->next, node = node->next) {
    const LatinWordSlot* previous = nullptr;
    for (LatinWordSlot* slot = r->lines; slot != nullptr; previous = slot, slot = slot->next) {
      total +=
          Latin_RecogniseTextLine(run, image, width, height, slot, previous, Latin_PackPair(node->top, node->bottom),
                                  Latin_PackPair(node->left, node->right));
      r->left = std::min(r->left, slot->left);
      r->top = std::min(r->top, slot->top);
      r->right = std::max(r->right, slot->right);
      r->bottom = std::max(r->bottom, slot->bottom);
      if (slot->words != nullptr) {
        slot->top = INT16_MAX;
        slot->bottom = INT16_MIN;
        for (const LatinWordCand* w = slot->words; w != nullptr; w = w->next) {
          slot->top = std::min(slot->top, w->top);
          slot->bottom = std::max(slot->bottom, w->bottom);
        }
      }
    }
  }
  return total;
}

LatinLineResult* Latin_RecogniseRegions(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                        const LatinRegionNode* regions) {
  LatinPassState& st = run.pass;
  const LatinPassStages& stages = Latin_PassStages();
  st.leftoverComponents = 0;
  std::memset(run.adaptivePrototypes, 0, sizeof(run.adaptivePrototypes));
  std::memset(run.adaptiveCounts, 0, sizeof(run.adaptiveCounts));
  Latin_MakeWordImagePool(run);
  std::unique_ptr<LatinLineResult, RegionsFree> owned(
      regions != nullptr ? Latin_SegmentRegions(regions, image, width, height) : nullptr);
  LatinLineResult* result = owned.get();
  if (result == nullptr) {
    Latin_FreeWordImagePool(run);
    return nullptr;
  }
  // The tallest line of each region stays; equal heights keep the first.
  for (LatinLineResult* r = result; r != nullptr; r = r->next) {
    if (r->lineCount < 2 || r->lines == nullptr) continue;
    LatinWordSlot* best = r->lines;
    LatinWordSlot* beforeBest = nullptr;
    LatinWordSlot* previous = nullptr;
    for (LatinWordSlot* s = r->lines; s != nullptr; previous = s, s = s->next)
      if (s->bottom - s->top > best->bottom - best->top) {
        best = s;
        beforeBest = previous;
      }
    if (beforeBest != nullptr) beforeBest->next = nullptr;
    if (best != r->lines) Latin_FreeWordSlots(r->lines);
    Latin_FreeWordSlots(best->next);
    best->next = nullptr;
    r->lines = best;
    r->lineCount = 1;
  }
  const int total = Latin_RecogniseAllLines(run, result, image, width, height, regions);
  stages.regroupLineWords(run, result);
  LatinTextBlocks blocks = stages.postProcessWords(run, result);
  stages.tightenCharBoxes(run, result, image, width);
  Latin_FreeWordImagePool(run);
  if (total == 0) return nullptr;
  stages.repairMAndRn(run, result);
  stages.finalWordPass(run, result, &blocks, image, width);
  stages.clearWorkFlags(run, result);
  return owned.release();
}

LatinLineResult* Latin_RecogniseLine(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                     const LatinRegionNode* regions) {
  if (image == nullptr || width < 1 || height < 1 || regions == nullptr) return nullptr;
  LatinPassState& st = run.pass;
  st.leftoverComponents = 0;
  st.currentImage = image;
  st.currentWidth = width;
  st.currentHeight = height;
  return Latin_RecogniseRegions(run, image, width, height, regions);
}
