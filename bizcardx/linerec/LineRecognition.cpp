/*
 * Takes the card's lines from bitmaps to characters with final codes. Card_RecogniseLines sets up
 * the script state and the buffers, has the lines cut and the orientation voted, and then hands
 * over to Card_RecogniseEachLine, which turns, splits and reads the lines in the order the cutter
 * chose. CardRun carries the script through the stages, and a judgement after one line can settle
 * it for the lines that follow. Most stages are reached through a replaceable table.
 */
#include "LineRecognition.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "EngineState.h"
#include "Reorient.h"
#include "bizcardx/Card50.h"
#include "chinese/BandState.h"
#include "chinese/ClassTables.h"

namespace {

void Report(const CardRun& run, int percent) {
  if (run.settings.progress != nullptr) run.settings.progress(percent);
}

template <typename T>
T* Calloc(size_t n) {
  return static_cast<T*>(std::calloc(n, sizeof(T)));
}

}  // namespace

LineStageTable Card_DefaultLineStages() {
  return {&Card_CutLinesIntoPieces, &Card_VoteOrientation,  &Card_FindScriptRegions,
          &Card_RecogniseLineRegions, &Card_PostCorrectLine, &Card_MakeBand};
}

// The table is built on first use and handed out by reference, so a changed entry stays in force
// for later runs.
LineStageTable& Card_LineStages() {
  static LineStageTable table = Card_DefaultLineStages();
  return table;
}

// Gives the buffer zeroed arrays, with two code bytes per character. Old pointers are overwritten,
// not freed, so the buffer must hold no arrays on entry.
int32_t Card_AllocCharBuffer(CharBuffer* buffer, int capacity) {
  if (buffer == nullptr || capacity < 1) return kCardBadArgument;
  buffer->chars = Calloc<CharRecord>(static_cast<size_t>(capacity));
  buffer->codes = Calloc<uint8_t>(2 * static_cast<size_t>(capacity));
  buffer->classes = Calloc<uint8_t>(static_cast<size_t>(capacity));
  if (buffer->chars == nullptr || buffer->codes == nullptr || buffer->classes == nullptr) {
    // Card_FreeCharBuffer zeroes the count, so it is saved around the call to leave the caller's
    // value unchanged.
    const uint16_t count = buffer->count;
    Card_FreeCharBuffer(buffer);
    buffer->count = count;
    return kCardNoMemory;
  }
  return 0;
}

void Card_FreeCharBuffer(CharBuffer* buffer) {
  if (buffer == nullptr) return;
  std::free(buffer->codes);
  std::free(buffer->classes);
  std::free(buffer->chars);
  buffer->codes = nullptr;
  buffer->classes = nullptr;
  buffer->chars = nullptr;
  buffer->count = 0;
}

// Adds a line to the card's running counters and answers 16 for Latin, 0 for Chinese or 255 for
// undecided; t is the number of lines judged before. With 50 characters, 4 of them double-byte, t
// of 3, two 'A' marks from the first line and none later, the answer is 16. Six characters, all
// double-byte, give 0 even on the first line.
int Card_JudgeCardScript(const uint8_t* codes, const uint8_t* marks, int n,
                         ScriptCounters* c, int t) {
  for (int i = 0; i < n; ++i) {
    const uint8_t b0 = codes[2 * i];
    const uint8_t b1 = codes[2 * i + 1];
    if (b0 != 0 && b1 != 0) {
      ++c->total;
      ++c->doubleByte;
      if (marks[i] == 'A') ++(t == 0 ? c->acceptedFirst : c->acceptedLater);
    } else if ((b0 >= 'A' && b0 <= 'Z') || (b0 >= 'a' && b0 <= 'z') || (b0 >= '0' && b0 <= '9')) {
      ++c->total;
    }
  }
  const int T = c->total, D = c->doubleByte, A0 = c->acceptedFirst, A1 = c->acceptedLater;
  if (10 * D < T && T > 40 &&
      ((t >= 3 && A0 <= 4 && A1 == 0) || (t >= 2 && A0 + A1 <= 3 && A1 > 0)))
    return 16;
  if ((5 * D >= 2 * T && t >= 2 && T > 10 && A1 >= 2) || (D == T && T >= 6) || A1 >= 4) return 0;
  return 255;
}

// Needs two passes because the traditional forms are chosen for the whole buffer: 4 traditional
// classes among 30 counted ones are enough, 3 are not. The second pass uses up classWord, leaving
// 0 or -1, so a repeated call would look up class 0 for the characters read.
void Card_FinishCharCodes(CharBuffer* buffer) {
  if (buffer == nullptr || buffer->chars == nullptr || buffer->codes == nullptr) return;
  int valid = 0, trad = 0;
  for (int i = 0; i < buffer->count; ++i) {
    const uint8_t b0 = buffer->codes[2 * i], b1 = buffer->codes[2 * i + 1];
    if (b0 != 0 && b1 == 0) continue;
    const int cw = buffer->chars[i].classWord;
    if (cw < 0 || (cw >= kAsciiFirstClass && cw <= 9748)) continue;
    ++valid;
    if (cw >= kTraditionalFirstClass && cw <= kTraditionalLastClass) ++trad;
  }
  const bool traditional = 10 * trad > valid;
  for (int i = 0; i < buffer->count; ++i) {
    CharRecord& r = buffer->chars[i];
    int v = r.classWord;
    // A class word from 10000 up carries an offset; these are the classes that can be exchanged
    // for traditional ones.
    if (v >= 10000) {
      v -= 10000;
      if (traditional && v < kMainClassCount) v = TraditionalClassMap[v];
    }
    r.codeWord = v >= 0 && v < kClassCount ? GlyphCodeTable[v] : 0x20;
    r.classWord = static_cast<int16_t>(v < 0 ? -1 : 0);
  }
}

int32_t Card_RecogniseEachLine(CardRun& run, ChineseBandState* band, CharBuffer* out, LineImage* lines, int lineCount, int W, int H,
                               LinePiece* pieces, const int32_t* order, const LinePieceSpan* spans,
                               uint8_t orientation) {
  const LineStageTable& stage = Card_LineStages();
  CharBuffer work{};
  ScriptRegion* regions = Calloc<ScriptRegion>(kRegionRoom);
  SegCharResult* candidates = Calloc<SegCharResult>(kSegResultRoom);
  int32_t status = 0;
  if (Card_AllocCharBuffer(&work, kCharRoom) != 0 || regions == nullptr || candidates == nullptr)
    status = kCardNoMemory;
  ScriptCounters counters{};
  int judged = 0;
  for (int k = 0; k < lineCount && status >= 0; ++k) {
    if (run.Cancelled()) {
      status = kCardCancelled;
      break;
    }
    const int t = (3 * k) / lineCount;
    // t steps through thirds of the card: with six lines, 70 is reported at k = 2 and 80 at k = 4.
    const int tPrev = (3 * k - 3) / lineCount;
    if (t != tPrev) Report(run, 60 + 10 * t);
    const int i = order[k];
    LineImage& line = lines[i];
    const LinePieceSpan& span = spans[i];
    LinePiece* first = pieces + span.firstPiece;
    // The line is turned before its extent is taken, because the extent depends on its direction,
    // and the pieces and later stages work with that length and thickness.
    const int vertical = Card_ReorientLine(&line, orientation, W, H);
    int length, thickness;
    Card_LineExtent(line, &length, &thickness);
    Card_ReorientLinePieces(first, span.pieceCount, orientation, vertical, length, thickness);
    int regionCount = 0;
    status = stage.findScriptRegions(run, regions, &regionCount, &line, first, &span, length, thickness,
                                     vertical);
    if (status < 0) break;
    const int before = out->count;
    status = stage.recogniseLineRegions(run, band, out, &line, length, thickness, regions, regionCount, &work, candidates);
    if (status < 0) break;
    const int added = out->count - before;
    // At most six lines are judged, and just those whose new characters start and end in the same
    // row. A vertical line settles the card as Chinese without counting.
    if (run.script == 255 && run.settings.scriptMode == 0 && added > 0 &&
        out->chars[before].row == out->chars[out->count - 1].row && judged <= 5) {
      run.script = vertical != 0 ? 0
                                      : Card_JudgeCardScript(out->codes + 2 * before,
                                                             out->classes + before, added,
                                                             &counters, judged);
      ++judged;
    }
    stage.postCorrectLine(out, added, &work);
  }
  Card_FinishCharCodes(out);
  Card_FreeCharBuffer(&work);
  std::free(regions);
  std::free(candidates);
  return status;
}

int32_t Card_RecogniseLines(CardRun& run, CharBuffer* out, uint8_t* orientation, int width, int height,
                            LineImage* lines, int lineCount) {
  // Set before the arguments are checked, so a refused call also leaves 255.
  if (orientation != nullptr) *orientation = 255;
  if (out == nullptr || orientation == nullptr || lines == nullptr || lineCount < 1)
    return kCardBadArgument;
  const LineStageTable& stage = Card_LineStages();
  const bool chinese = run.settings.scriptMode == 0;
  int32_t status = 0;
  int32_t* order = nullptr;
  LinePieceSpan* spans = nullptr;
  LinePiece* pieces = nullptr;
  std::unique_ptr<ChineseBandState> band;
  if (chinese) {
    run.script = 255;
    band = stage.makeBand();
    if (!band) status = kCardNoMemory;
  } else {
    run.script = run.settings.scriptMode;
  }
  // From here on the arrays in out belong to the caller; a failure further down does not free
  // them.
  if (status >= 0) status = Card_AllocCharBuffer(out, kCharRoom);
  if (status >= 0) {
    order = Calloc<int32_t>(static_cast<size_t>(lineCount));
    spans = Calloc<LinePieceSpan>(static_cast<size_t>(lineCount));
    pieces = Calloc<LinePiece>(kPieceRoom);
    if (order == nullptr || spans == nullptr || pieces == nullptr) status = kCardNoMemory;
  }
  if (status >= 0) {
    status = stage.cutLines(pieces, order, spans, lines, lineCount);
    // A full piece room does not end the run: the pieces already cut are still used.
    if (status == kCardNoCharacter) status = 0;
  }
  if (status >= 0) status = stage.voteOrientation(run, lines, order, lineCount, pieces, spans, orientation);
  if (status >= 0) {
    if (run.Cancelled()) {
      status = kCardCancelled;
    } else {
      Report(run, 60);
      status = Card_RecogniseEachLine(run, band.get(), out, lines, lineCount, width, height, pieces, order, spans, *orientation);
      // Cancelling takes precedence over the status the pass returned.
      if (run.Cancelled())
        status = kCardCancelled;
      else
        Report(run, 90);
    }
  }
  std::free(pieces);
  std::free(spans);
  std::free(order);
  return status;
}
