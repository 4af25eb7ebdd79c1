/*
 * Takes a page image and its regions through segmentation, line recognition and the word stages,
 * and returns the line results, or null when there is nothing to return. Each line is cut into
 * column blocks; a block is recognised as one word, and its unresolved characters are read again
 * before the next block starts. The run context carries guide lines, shape families and stored
 * glyph images between these steps, so they are reset for each block. The stages over the whole
 * result run only after all lines are done.
 */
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

// -2 marks a guide line as not known; StopOnBaseLine tests for it before it measures anything.
void UnsetLines(LatinRunContext& run) {
  LatinZoneGuess& g = run.lineMetrics;
  g.upperLine = g.meanLine = g.baseLine = g.descLine = -2;
}

// The piece's one reading.
void MakeOnly(LatinChar* ch, uint16_t code, int score) {
  // Clearing both arrays removes leftovers of earlier candidates behind the single reading.
  ch->count = 1;
  std::memset(ch->codes, 0, sizeof(ch->codes));
  std::memset(ch->scores, 0, sizeof(ch->scores));
  ch->codes[0] = code;
  ch->scores[0] = static_cast<uint16_t>(score);
}

// A piece no reading was found for that is a dot on the base line, no
// wider or taller than a third of the x-height (a stop thinned to a sliver
// at small sizes), reads as a stop.
bool StopOnBaseLine(const LatinZoneGuess& g, const LatinChar* ch) {
  if (g.baseLine == -2 || g.meanLine == -2) return false;
  const int xHeight = g.baseLine - g.meanLine + 1;
  const int w = ch->right - ch->left + 1, h = ch->bottom - ch->top + 1;
  // With the mean line at 20 and the base line at 40 the x-height is 21, so the piece may be 7 by
  // 7 and its bottom may lie 2 rows off the base line.
  return xHeight >= 6 && 3 * w <= xHeight && 3 * h <= xHeight && std::abs(ch->bottom - g.baseLine) <= xHeight / 8;
}

}  // namespace

// Drops marked characters, rereads those without a reading and splices the pieces found into the
// word's list. scratch is overwritten by each reread, so the block's characters must have been
// copied out of it before the call. The alias shapes stay set on return, and the caller puts back
// the own shapes before the next block.
void Latin_WordPostPass(LatinRunContext& run, LatinWordSlot* line, LatinWordCand* word, LatinChar* scratch) {
  LatinPassState& st = run.pass;
  const LatinPassStages& stages = Latin_PassStages();
  Latin_SetAliasShapes(run);
  st.currentLine = line;
  st.splitterOnce = 0;
  UnsetLines(run);
  run.lineMetrics.seen = 0;
  st.slant = 0;
  // The guide lines were just unset, so this has to run before the loop, where StopOnBaseLine
  // depends on them.
  stages.wordGuideLines(run, word);

  int k = 0;
  LatinChar* before = nullptr;
  for (LatinChar* ch = word->chars.get(); ch != nullptr;) {
    LatinChar* next = ch->next.get();
    // link is the pointer that owns ch. Assigning to it takes ch out of the list and frees it, so
    // ch must not be read afterwards; next was saved for that reason.
    std::unique_ptr<LatinChar>& link = before != nullptr ? before->next : word->chars;
    if (ch->count == 2 && ch->codes[1] == 0) {
      link = std::move(ch->next);
      --word->charCount;
      ch = next;
      continue;
    }
    if (ch->count != 0) {
      before = ch;
      ch = next;
      continue;
    }
    // The index advances for each unresolved character, even one too tall to be reread, to stay in
    // step with the stored glyphs. If the second of three is 300 rows tall, the third still reads
    // index 2.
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
      // A character without a result still gets one reading: a stop with score 2, or '~' with
      // score 200.
      if (StopOnBaseLine(run.lineMetrics, ch))
        MakeOnly(ch, '.', 2);
      else
        MakeOnly(ch, '~', 200);
      before = ch;
      ch = next;
      continue;
    }
    // The replaced character's flags 0x10 and 0x20 pass to the first and last new piece. A 0x20 on
    // the character before also sets 0x10 on the first piece, and a 0x10 on the one after sets
    // 0x20 on the last.
    uint32_t firstFlag = ch->flags & 0x10, lastFlag = ch->flags & 0x20;
    if (before != nullptr && (before->flags & 0x20) != 0) firstFlag = 0x10;
    if (next != nullptr && (next->flags & 0x10) != 0) lastFlag = 0x20;
    std::unique_ptr<LatinChar> head;
    LatinChar* tail = nullptr;
    for (int i = 0; i < n; ++i) {
      auto c = std::make_unique<LatinChar>(scratch[i]);
      // The pieces are relative to the box of the character they replace, so ch must stay alive
      // until all are shifted.
      c->top = static_cast<int16_t>(c->top + ch->top);
      c->bottom = static_cast<int16_t>(c->bottom + ch->top);
      c->left = static_cast<int16_t>(c->left + ch->left);
      c->right = static_cast<int16_t>(c->right + ch->left);
      if (i == 0) c->flags = (c->flags & ~0x10u) | firstFlag;
      if (i == n - 1) c->flags = (c->flags & ~0x20u) | lastFlag;
      tail = ((tail != nullptr ? tail->next : head) = std::move(c)).get();
    }
    // The rest of the list has to move to the new tail first, because the next assignment frees ch
    // and whatever it still owns.
    tail->next = std::move(ch->next);
    link = std::move(head);  // frees ch
    // One character becomes n: a count of 5 with three pieces gives 7.
    word->charCount = static_cast<int16_t>(word->charCount + n - 1);
    // Going on after the tail keeps the new pieces from being processed again.
    before = tail;
    ch = next;
  }
}

// Rebuilds the line's words from the page image and returns the number of characters. If no line
// image can be made it returns 0 and leaves the line's old words and box in place.
int Latin_RecogniseTextLine(LatinRunContext& run, const uint8_t* image, int width, int height, LatinWordSlot* line,
                            const LatinWordSlot* previousLine, uint32_t regionRows, uint32_t regionColumns) {
  LatinPassState& st = run.pass;
  std::vector<LatinChar> buffer(kLatinBlockChars, LatinChar{});
  // The node's limits clipped to the image.
  const int rTop = std::max(Latin_PairLow(regionRows), 0), rBottom = std::min(Latin_PairHigh(regionRows), height - 1);
  const int rLeft = std::max(Latin_PairLow(regionColumns), 0);
  const int rRight = std::min(Latin_PairHigh(regionColumns), width - 1);
  // Latin_ExtractLineImage refuses a line outside its limits, so the line box is clipped to the
  // region and the page first.
  const int lineLeft = std::max<int>(line->left, rLeft), lineRight = std::min<int>(line->right, rRight);
  const int lineTop = std::max<int>(line->top, rTop), lineBottom = std::min<int>(line->bottom, rBottom);
  std::vector<uint8_t> lineImage;
  uint32_t outRows = 0, outColumns = 0;
  {
    std::vector<int16_t> lower(static_cast<size_t>(width)), upper(static_cast<size_t>(width));
    Latin_LineGapProfiles(previousLine, lower.data(), upper.data(), line, rBottom + 1, width);
    if (rTop > rBottom || rLeft > rRight ||
        Latin_ExtractLineImage(image, width, height, line->words.get(), &lineImage, &outRows, &outColumns, lower.data(),
                               upper.data(), Latin_PackPair(lineTop, lineBottom), Latin_PackPair(lineLeft, lineRight),
                               Latin_PackPair(rTop, rBottom)) == 0)
      return 0;
  }
  // The old words supplied the boxes for the line image, so they can be dropped only now.
  line->words.reset();
  line->wordCount = 0;

  const int top = Latin_PairLow(outRows), bottom = Latin_PairHigh(outRows);
  const int left = Latin_PairLow(outColumns), right = Latin_PairHigh(outColumns);
  const int lw = right - left + 1, lh = bottom - top + 1;
  const std::vector<LatinColumnBlock> blocks =
      Latin_SplitLineIntoBlocks(lineImage.data(), static_cast<int16_t>(lw), static_cast<int16_t>(lh));
  st.currentLine = line;
  std::unique_ptr<LatinWordCand> chain;
  LatinWordCand* chainTail = nullptr;
  int words = 0, total = 0;
  for (auto block = blocks.begin(); block != blocks.end(); ++block) {
    int start = block->left, end = block->right;
    // start and end are passed by pointer and may change, so everything below uses the values
    // after the call.
    const std::vector<uint8_t> cut = Latin_CutAlignedColumns(lineImage.data(), lw, lh, &start, &end);
    if (cut.empty()) continue;
    UnsetLines(run);
    st.blockBox = {static_cast<int16_t>(left + start), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + end - 1), static_cast<int16_t>(bottom)};
    // The pool is emptied for each block because Latin_WordPostPass counts its unresolved
    // characters from 0. The own shapes undo the alias setting left by the previous block.
    Latin_ResetWordImagePool(run);
    Latin_ClassifyCacheClear(run);
    Latin_SetOwnShapes(run);
    LatinBox ink{};
    const int n = Latin_RecogniseBlock(run, buffer.data(), cut.data(), end - start + 1, lh, &ink);
    // A block without characters adds no word, so the word count can be lower than the block
    // count.
    if (n <= 0) continue;
    auto owned = std::make_unique<LatinWordCand>();
    LatinWordCand* word = owned.get();
    word->spacesBefore = 1;
    word->top = static_cast<int16_t>(ink.top + top);
    word->bottom = static_cast<int16_t>(ink.bottom + top);
    word->left = block->left;
    word->right = block->right;
    LatinChar* last = nullptr;
    for (int i = 0; i < n; ++i) {
      auto ch = std::make_unique<LatinChar>(buffer[static_cast<size_t>(i)]);
      ch->top = static_cast<int16_t>(ch->top + top);
      ch->bottom = static_cast<int16_t>(ch->bottom + top);
      // Block columns become page columns in two steps: left 5 in a block starting at 40 of a line
      // image starting at 16 gives 61.
      ch->left = static_cast<int16_t>(ch->left + left + start);
      ch->right = static_cast<int16_t>(ch->right + left + start);
      last = ((last != nullptr ? last->next : word->chars) = std::move(ch)).get();
      ++word->charCount;
    }
    chainTail = ((chainTail != nullptr ? chainTail->next : chain) = std::move(owned)).get();
    ++words;
    Latin_WordPostPass(run, line, word, buffer.data());
    // Counted after the post pass, which can both remove characters and add pieces.
    total += word->charCount;
  }
  line->words = std::move(chain);
  line->wordCount = static_cast<int16_t>(words);
  // The line takes the box of its image, margins included; Latin_RecogniseAllLines narrows the
  // rows to the words afterwards.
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
  // Results and region nodes advance together, so the n-th result is read within the limits of the
  // n-th region, and the walk ends with the shorter list.
  for (LatinLineResult* r = lines; r != nullptr && node != nullptr; r = r->next.get(), node = node->next) {
    // Starts at null for each result, so a line is never paired with one from another region.
    const LatinWordSlot* previous = nullptr;
    for (LatinWordSlot* slot = r->lines.get(); slot != nullptr; previous = slot, slot = slot->next.get()) {
      total +=
          Latin_RecogniseTextLine(run, image, width, height, slot, previous, Latin_PackPair(node->top, node->bottom),
                                  Latin_PackPair(node->left, node->right));
      // The result's box grows by the line box before the rows below are narrowed, so it keeps the
      // margins of the line image.
      r->left = std::min(r->left, slot->left);
      r->top = std::min(r->top, slot->top);
      r->right = std::max(r->right, slot->right);
      r->bottom = std::max(r->bottom, slot->bottom);
      if (slot->words != nullptr) {
        // The opposite extremes make the first word set both rows. A line without words skips this
        // and keeps its box.
        slot->top = INT16_MAX;
        slot->bottom = INT16_MIN;
        for (const LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get()) {
          slot->top = std::min(slot->top, w->top);
          slot->bottom = std::max(slot->bottom, w->bottom);
        }
      }
    }
  }
  return total;
}

LatinLineResults Latin_RecogniseRegions(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                        const LatinRegionNode* regions) {
  LatinPassState& st = run.pass;
  const LatinPassStages& stages = Latin_PassStages();
  st.leftoverComponents = 0;
  // The adaptive data start at zero, so nothing carries over from an earlier run on the same
  // context.
  std::memset(run.adaptivePrototypes, 0, sizeof(run.adaptivePrototypes));
  std::memset(run.adaptiveCounts, 0, sizeof(run.adaptiveCounts));
  Latin_MakeWordImagePool(run);
  LatinLineResults owned = regions != nullptr ? Latin_SegmentRegions(regions, image, width, height) : nullptr;
  LatinLineResult* result = owned.get();
  if (result == nullptr) {
    // The pool made above has to be released on this early exit too.
    Latin_FreeWordImagePool(run);
    return nullptr;
  }
  // The tallest line of each region stays; equal heights keep the first.
  for (LatinLineResult* r = result; r != nullptr; r = r->next.get()) {
    if (r->lineCount < 2 || r->lines == nullptr) continue;
    // best points at the owning link, not at the node, so the chosen line can be moved out of the
    // list without knowing its predecessor.
    std::unique_ptr<LatinWordSlot>* best = &r->lines;
    for (std::unique_ptr<LatinWordSlot>* s = &r->lines; *s != nullptr; s = &(*s)->next)
      if ((*s)->bottom - (*s)->top > (*best)->bottom - (*best)->top) best = s;
    std::unique_ptr<LatinWordSlot> kept = std::move(*best);
    // This frees the lines after the chosen one, and the assignment to r->lines frees those before
    // it. With heights 20, 35 and 35 the second stays, the third goes here and the first goes
    // there.
    kept->next.reset();
    r->lines = std::move(kept);
    r->lineCount = 1;
  }
  const int total = Latin_RecogniseAllLines(run, result, image, width, height, regions);
  // Regrouping comes first, and the text blocks returned by postProcessWords are needed again by
  // finalWordPass.
  stages.regroupLineWords(run, result);
  LatinTextBlocks blocks = stages.postProcessWords(run, result);
  stages.tightenCharBoxes(run, result, image, width);
  // Released before the test of total, so both exits are covered. On a total of 0 the result is
  // freed with owned.
  Latin_FreeWordImagePool(run);
  if (total == 0) return nullptr;
  stages.repairMAndRn(run, result);
  stages.finalWordPass(run, result, &blocks, image, width);
  stages.readNumberWords(run, result);
  stages.clearWorkFlags(run, result);
  return owned;
}

// Refuses an empty image or a missing region list before any state changes. The pass state then
// holds the bare image pointer, not a copy, so the image must outlive its use there.
LatinLineResults Latin_RecogniseLine(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                     const LatinRegionNode* regions) {
  if (image == nullptr || width < 1 || height < 1 || regions == nullptr) return nullptr;
  LatinPassState& st = run.pass;
  st.leftoverComponents = 0;
  st.currentImage = image;
  st.currentWidth = width;
  st.currentHeight = height;
  return Latin_RecogniseRegions(run, image, width, height, regions);
}
