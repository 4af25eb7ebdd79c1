/*
 * Walks the finished result line by line and improves it in place. For each line, doubtful runs
 * are cut anew, then words are checked, and finally codes and distances are tidied; this order
 * matters because each step works on the character chain the previous one left. The spaces field
 * marks where words begin and steers both the word check and the full stops.
 */
#include "recog/PostPass.h"

#include <cstdlib>

#include "recog/ClassSets.h"
#include "recog/ResultNodes.h"
#include "recog/Resegmentation.h"
#include "recog/WordVerification.h"
#include "sylla32/sylla32.h"

namespace sylla32 {
namespace {

// Codes hold the lead byte in the low half, so the bytes B4 D9 read as 0xD9B4.
constexpr uint16_t kDa = 0xD9B4;       // 다
constexpr uint16_t kDegree = 0xC6A1;   // °
constexpr uint16_t kIdeoStop = 0xA3A1;  // 。
constexpr uint16_t kPrime = 0xC7A1;    // ′

bool IsDoubtful(const ResultChar* ch, int threshold) {
  if (ch->distance < threshold) return false;
  // A digit is accepted up to distance 1000, even where the threshold is 85.
  return !(ch->codes[0] >= '0' && ch->codes[0] <= '9' && ch->distance <= 1000);
}

void ResegmentLine(const uint8_t* image, int pageWidth, int pageHeight, ResultLine* line, int threshold,
                   CandidateGrid* grid, WorkContext* ctx) {
  const int hint = LineWidthHint(line);
  ResultChar* prev = nullptr;
  ResultChar* ch = line->first;
  while (ch != nullptr) {
    if (!IsDoubtful(ch, threshold)) {
      prev = ch;
      ch = ch->next;
      continue;
    }
    // The run takes in one neighbour on each side, and extends by the fixed limit 85, not by
    // threshold. With threshold 1000, distances 60, 1200, 90, 70 form one run of four.
    ResultChar* first = prev != nullptr ? prev : ch;
    ResultChar* last = ch;
    while (last->next != nullptr && last->next->distance >= 85) last = last->next;
    if (last->next != nullptr) last = last->next;
    // Both ends coincide only when the line is a single character, which has no neighbour to
    // regroup with.
    if (first == last) return;
    const int m = ResegmentRun(image, pageWidth, pageHeight, 0, line, first, last, hint, grid, ctx);
    ResultChar* at = first;
    // Continues after the m-th character from first, or after the old run when m is 0 or less, so
    // the same run isn't tried again.
    if (m > 0) {
      for (int k = 1; k < m; ++k) at = at->next;
    } else {
      at = last;
    }
    prev = at;
    ch = at->next;
  }
}

int VerifyLineWords(ResultLine* line, WorkContext* ctx, int answer) {
  ResultChar* ch = line->first;
  while (ch != nullptr) {
    // ch opens a segment: the line's first character or one with a space.
    ResultChar* head = ch;
    while (head != nullptr && !IsHangulSyllableCode(head->codes[0]) && (head == ch || head->spaces == 0))
      head = head->next;
    if (head == nullptr) break;
    // The search reached the next space without meeting a syllable, so a new segment starts there.
    if (head != ch && head->spaces != 0) {
      ch = head;
      continue;
    }
    ResultChar* last = head;
    int n = 1;
    while (last->next != nullptr && last->next->spaces == 0 && IsHangulSyllableCode(last->next->codes[0])) {
      last = last->next;
      ++n;
    }
    // Only runs of two or more syllables are verified, and only with a character before and after
    // them in the line. The rest of the segment is then skipped, so one run per segment is tried
    // at most.
    if (n >= 2 && head != line->first && last->next != nullptr) answer = VerifyWordCandidates(head, last, 0, ctx);
    ch = last->next;
    while (ch != nullptr && ch->spaces == 0) ch = ch->next;
  }
  return answer;
}

// False when a full stop could not be allocated.
bool CleanLine(ResultLine* line) {
  for (ResultChar* ch = line->first; ch != nullptr; ch = ch->next) {
    if (ch->codes[0] == kDa) {
      ResultChar* next = ch->next;
      if (next != nullptr && next->spaces == 0 && next->codes[0] == kDegree) {
        // The low byte of this code is 0xA1, so NormalizeFullWidthChar leaves it unchanged later.
        next->codes[0] = kIdeoStop;
      } else if (next == nullptr || next->spaces != 0) {
        ResultChar* stop = InitResultChar();
        if (stop == nullptr) return false;
        stop->codes[0] = '.';
        stop->candidateCount = 1;
        stop->distance = 10;
        // The new stop gets a 3 x 3 box in the lower right corner of its predecessor. The loop
        // visits it next and sets its distance from 10 to 79.
        stop->left = ch->right - 2;
        stop->top = ch->bottom - 2;
        stop->right = ch->right;
        stop->bottom = ch->bottom;
        stop->flags = ch->flags;
        stop->next = next;
        ch->next = stop;
        ++line->charCount;
      }
    }
    NormalizeFullWidthChar(ch);
    if (ch->distance < 135) ch->distance = 79;
  }
  return true;
}

}  // namespace

int IsHangulCodeHigh(uint16_t code) {
  const int lead = code & 0xFF, trail = code >> 8;
  return lead >= 0xB0 && lead <= 0xC9 && trail >= 0xB0 && trail <= 0xFE;
}

void NormalizeFullWidthChar(ResultChar* ch) {
  if (ch->codes[0] == kPrime) {
    ch->codes[0] = '\'';
    return;
  }
  if ((ch->codes[0] & 0xFF) != 0xA3) return;
  // The trail byte minus 128 is the ASCII code: 0xACA3 gives 0xAC - 128 = 44, a comma.
  int byte = (ch->codes[0] >> 8) - 128;
  if (byte == ',' && ch->next != nullptr && ch->next->spaces == 0) ch->next->spaces = 1;
  if (byte == '`') byte = '\'';
  ch->codes[0] = static_cast<uint16_t>(byte & 0xFF);
}

int LineWidthHint(const ResultLine* line) {
  long n = 0, sum = 0;
  for (const ResultChar* ch = line->first; ch != nullptr; ch = ch->next)
    if (ch->distance < 90 && IsHangulCodeHigh(ch->codes[0]) != 0) {
      ++n;
      sum += ch->right - ch->left + 1;
    }
  if (n == 0) return 0;
  // Five samples or fewer return the mean negated, so the sign tells a thin basis from a firm one:
  // widths 30, 31, 32 give -31.
  if (n <= 5) return static_cast<int>(-(sum / n));
  const long hint = (sum + n - 1) / n;
  if (hint > 40) {
    long spread = 0;
    for (const ResultChar* ch = line->first; ch != nullptr; ch = ch->next)
      if (ch->distance < 90 && IsHangulCodeHigh(ch->codes[0]) != 0)
        spread += std::labs(hint - (ch->right - ch->left + 1));
    // Wide hints are dropped when widths scatter too much. Six characters totalling 252 give hint
    // 42 and limit 63, so a spread of 132 is the first to return 0.
    if ((sum + spread) / n > (hint * n) / 4) return 0;
  }
  return static_cast<int>(hint);
}

int PostProcessResult(_regioninfo* result, const uint8_t* image, int pageWidth, int pageHeight, WorkContext* ctx) {
  if (result == nullptr) return -1;
  const std::unique_ptr<CandidateGrid> grid = NewCandidateGrid();
  if (grid == nullptr) return 0;
  // Runs before the loop because the later steps depend on word spacing. Only the first region's
  // flags decide it, though the whole chain is passed.
  if (result->flags != 1) KRWordSeg(result);
  int answer = 0;
  for (_regioninfo* region = result; region != nullptr; region = region->next) {
    const bool vertical = region->flags == 1;
    ctx->modeLetter = vertical ? 'V' : 'H';
    const int threshold = vertical ? 85 : 1000;
    for (ResultLine* line = region->first; line != nullptr; line = line->next) {
      ResegmentLine(image, pageWidth, pageHeight, line, threshold, grid.get(), ctx);
      answer = VerifyLineWords(line, ctx, answer);
      // A failed allocation ends the pass; lines already handled keep their changes.
      if (!CleanLine(line)) return answer;
    }
  }
  return answer;
}

}  // namespace sylla32
