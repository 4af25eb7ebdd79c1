/*
 * Turns a settled ring slot into a result character and, in parallel, into line text. Characters
 * gather in the pending chain until a line waits for them, and the chain then moves to that line
 * as a whole. The text runs one step behind: it is reported when the first character of the next
 * line is emitted. A failed allocation drops the pending chain and marks the context as failed.
 */
#include "recog/CharOutput.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "recog/ClassCodes.h"
#include "recog/ResultNodes.h"

namespace sylla32 {
namespace {

constexpr char kLineTypeLetters[] = "SFKHYXLBWZ";

uint16_t Distance(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }

// The most frequent type value 0..9 of the line's characters (lowest on ties)
// as its letter in every character's low flags byte.
void WriteLineType(ResultLine* line) {
  int counts[11] = {};
  for (ResultChar* c = line->first; c != nullptr; c = c->next)
    if ((c->flags & 0xFF) <= 10) ++counts[c->flags & 0xFF];
  // The first maximum wins, which settles ties; value 10 is counted but lies outside the range
  // compared. Counting must finish before the letters overwrite the same byte.
  const int best = static_cast<int>(std::max_element(counts, counts + 10) - counts);
  for (ResultChar* c = line->first; c != nullptr; c = c->next)
    c->flags = (c->flags & ~0xFFu) | static_cast<uint8_t>(kLineTypeLetters[best]);
}

}  // namespace

void NoLineProgress(char*) {}

void ReportLineText(WorkContext* ctx, char* text) {
  LineProgressProc progress = ctx->progress ? ctx->progress : NoLineProgress;
  progress(text);
  char lineFeed[] = "\n";
  progress(lineFeed);
}

void HandPendingToLine(WorkContext* ctx) {
  ResultLine* line = ctx->waitingLine;
  if (line == nullptr || ctx->pendingFirst == nullptr) return;
  int n = 0;
  for (ResultChar* c = ctx->pendingFirst; c != nullptr; c = c->next) ++n;
  line->first = ctx->pendingFirst;
  line->charCount = static_cast<int16_t>(line->charCount + n);
  WriteLineType(line);
  ctx->waitingLine = nullptr;
  ctx->pendingFirst = ctx->pendingLast = nullptr;
}

int EmitRingChar(int s, WorkContext* ctx) {
  RingSlot& slot = ctx->ring[s];
  const int code = slot.codes[0];
  if (code == -1 && ctx->pieceCounter == 0) return 1;
  ResultChar* ch = InitResultChar();
  if (ch == nullptr) {
    FreeResultChars(ctx->pendingFirst);
    ctx->pendingFirst = ctx->pendingLast = nullptr;
    ctx->failed = true;
    return -1;
  }
  const PieceRecord& r = slot.record;
  // Both ends are inclusive: start 10 with extent 5 ends at 14. With 0x80 set the line runs
  // downwards and the across axis runs from right to left, so start 50 with extent 5 gives left
  // 46.
  if ((r.flags & 0x80) == 0) {
    ch->left = r.alongStart;
    ch->right = r.alongStart + r.alongExtent - 1;
    ch->top = r.acrossStart;
    ch->bottom = r.acrossStart + r.acrossExtent - 1;
  } else {
    ch->top = r.alongStart;
    ch->bottom = r.alongStart + r.alongExtent - 1;
    ch->right = r.acrossStart;
    ch->left = r.acrossStart - r.acrossExtent + 1;
  }
  if (r.flags & 0x1C) ch->flags |= 0x200;

  // A piece without candidates reads as a doubtful code 0.
  int distance = 1000;
  if (code != -1) {
    distance = std::max(slot.dists[0], 0);
    if (slot.codes[1] != -1) {
      ch->distance2 = Distance(slot.dists[1] % 1000);
      if (slot.codes[2] != -1) ch->distance3 = Distance(slot.dists[2] % 1000);
    }
  }
  // The penalties add up, so a distance of 150 with both flags becomes 5150, which also fails the
  // limit of 1000 in the symbol test below.
  if (r.flags & 0x20) distance += 2000;
  if (r.flags & 0x40) distance += 3000;
  ch->distance = Distance(distance);
  ch->codes[0] = OutputCode(code);
  int alternates = 0;
  // Alternates keep the order of the commit and skip the chosen code: committed 5, 8, 9 with 8
  // chosen gives 8, 5, 9 and a count of 3.
  for (int i = 0; i < 10 && slot.committedCodes[i] != -1 && alternates < 9; ++i)
    if (slot.committedCodes[i] != code) ch->codes[1 + alternates++] = OutputCode(slot.committedCodes[i]);
  ch->candidateCount = static_cast<int16_t>(1 + alternates);

  if (ctx->pendingLast != nullptr)
    ctx->pendingLast->next = ch;
  else
    ctx->pendingFirst = ch;
  ctx->pendingLast = ch;
  HandPendingToLine(ctx);

  // This must come before the character adds its own text, or that text would be reported with the
  // previous line.
  if (slot.lineStart == 1) {
    ReportLineText(ctx, ctx->lineText.data());
    ctx->lineText.clear();
  }
  if (code == -1) return 1;

  const int lead = LeadByte(code);
  // A confident symbol swallows a gap of class 1, while wider gaps still give a space. The check
  // for lead < 128 keeps isalnum on ASCII.
  const bool symbol = !(lead < 128 && std::isalnum(lead)) && code >= kFirstDigit && ch->distance <= 1000;
  if (slot.gapClass == 1 && !symbol) {
    ch->spaces = 1;
    ctx->lineText += ' ';
  } else if (slot.gapClass == 2) {
    ch->spaces = 2;
    ctx->lineText += ' ';
  } else if (slot.gapClass >= 3) {
    ch->spaces = 4;
    ctx->lineText += ' ';
  }
  ctx->lineText += static_cast<char>(lead);
  if (TrailTable()[code] != 0) ctx->lineText += static_cast<char>(TrailTable()[code]);
  return 1;
}

}  // namespace sylla32
