/*
 * Turns the candidate distances held by a band's records into scores corrected by a per-class
 * bias, and lets a word list favour neighbouring candidates that form a listed pair. Records pass
 * through a ring of three slots: each is scored, deduplicated, sorted and pushed, and is written
 * back only once its right neighbour has been pushed, because that push can still change its
 * scores. Symbols are then corrected by context, and in vertical bands doubtful records are read
 * again as stacks of digits or symbols. Such a split inserts records, so the band numbering comes
 * last.
 */
#include "chinese/Rescoring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "LineRecords.h"
#include "ModelFile.h"
#include "chinese/BandState.h"
#include "chinese/ClassOfText.h"
#include "chinese/ClassTables.h"
#include "chinese/Corrections.h"
#include "chinese/ModelSections.h"
#include "chinese/SegmentSearch.h"
#include "chinese/WordPartners.h"

namespace {

// The section holds signed bytes, so 0xFF counts as -1. A missing section or a code outside the
// table gives 0, which leaves the score as it was.
int ClassBias(int code) {
  const uint8_t* bias = Card_ModelSections[kSectionClassBias];
  if (bias == nullptr || code < 0 || code >= kClassBiasEntries) return 0;
  return static_cast<int8_t>(bias[code]);
}

// The word-list index of a class's GBK code, or -1.
int WordKey(int code) {
  // The low byte of the table value is the lead byte: 0xA1B0 gives lead 0xB0 and trail 0xA1, so
  // index 48 * 256 + 161 = 12449. A lead under 0x80 makes the index negative and ends as -1.
  if (code < 0 || code >= kClassCount) return -1;
  const uint16_t v = ClassCodeTable[code];
  const int lead = v & 0xFF, trail = v >> 8;
  const int index = (lead - 0x80) * 256 + trail;
  return index >= 0 && index < kWordIndexEntries ? index : -1;
}

// The first negative code ends the list, and the codes behind it are closed with kNoCandidate.
// Scores can be negative after the bias; they are stored as 16 bits and must be read back as
// int16_t.
void WriteSlot(const ChineseBandState& b, SegCharResult& r, int slot) {
  for (int k = 0; k < 9; ++k) {
    const int c = b.ringCodes[slot][k];
    const bool end = c < 0;
    r.codes[k] = end ? kNoCandidate : static_cast<uint16_t>(c);
    r.rawCodes[k] = end ? kNoCandidate : static_cast<uint16_t>(b.ringRaw[slot][k]);
    r.distances[k] = end ? 0 : static_cast<uint16_t>(b.ringScores[slot][k]);
    if (end) {
      for (int j = k + 1; j < 10; ++j) r.codes[j] = r.rawCodes[j] = kNoCandidate;
      break;
    }
  }
  r.codes[9] = r.rawCodes[9] = kNoCandidate;
}

}  // namespace

// Compacts in place: n never passes k, so nothing unread is overwritten. Codes 5, 7, 5, 9 become
// 5, 7, 9, -1.
void Card_DedupeCandidates(int* codes, int* rawCodes, int* scores) {
  int n = 0;
  for (int k = 0; k < 9 && codes[k] >= 0; ++k) {
    bool seen = false;
    for (int j = 0; j < n && !seen; ++j) seen = codes[j] == codes[k];
    if (seen) continue;
    codes[n] = codes[k];
    rawCodes[n] = rawCodes[k];
    scores[n] = scores[k];
    ++n;
  }
  for (int k = n; k < 10; ++k) codes[k] = -1;
}

void Card_SortByScore(int* codes, int* scores, int* rawCodes) {
  int n = 0;
  while (n < 10 && codes[n] >= 0) ++n;
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k)
      if (scores[i] >= scores[k]) {
        std::swap(scores[i], scores[k]);
        std::swap(codes[i], codes[k]);
        std::swap(rawCodes[i], rawCodes[k]);
      }
}

// Both slots must come in sorted by score, since each loop stops at the first candidate more than
// 10 above the slot's best. The best scores are taken beforehand, so a bonus given here doesn't
// move that window.
void Card_ApplyWordBonus(ChineseBandState& b, int p, int c) {
  const uint8_t* index = Card_ModelSections[kSectionWordIndex];
  const uint8_t* partners = Card_ModelSections[kSectionWordPartners];
  if (index == nullptr || partners == nullptr) return;
  auto give = [&](int slot, int k) {
    // A record meets the word list twice, with its left and its right neighbour; the flag holds
    // each candidate to one bonus. A score of 25 drops to 17, 10 to 2, and those under 10 become
    // 1.
    if (b.ringBonus[slot][k]) return;
    int& s = b.ringScores[slot][k];
    s = s < 10 ? 1 : s - 8;
    b.ringBonus[slot][k] = 1;
  };
  const int pFirst = b.ringScores[p][0], cFirst = b.ringScores[c][0];
  for (int i = 0; i < 10 && b.ringCodes[p][i] >= 0 && b.ringScores[p][i] <= pFirst + 10; ++i) {
    const int key = WordKey(b.ringCodes[p][i]);
    if (key < 0) continue;
    const uint16_t start = Card_ReadU16(index, static_cast<size_t>(key));
    if (start == kNoWord) continue;
    for (int j = 0; j < 10 && b.ringCodes[c][j] >= 0 && b.ringScores[c][j] <= cFirst + 10; ++j) {
      const int other = WordKey(b.ringCodes[c][j]);
      if (other < 0) continue;
      // The partners of one key lie in a row from its start entry up to kNoWord.
      for (size_t e = start;; ++e) {
        const uint16_t v = Card_ReadU16(partners, e);
        if (v == kNoWord) break;
        if (v == other) {
          give(p, i);
          give(c, j);
          break;
        }
      }
    }
  }
}

void Card_PushRingSlot(ChineseBandState& b, const int* rawCodes, int n, const int* codes, const int* scores) {
  const int slot = n % 3;
  for (int k = 0; k < 10; ++k) {
    b.ringCodes[slot][k] = codes[k];
    b.ringRaw[slot][k] = rawCodes[k];
    b.ringScores[slot][k] = scores[k];
    b.ringBonus[slot][k] = 0;
  }
  // The slot before, without a negative remainder: n = 4 uses slot 1 and previous slot 0. The
  // valid flag keeps a band's first record from being paired with a slot left by another band.
  const int previous = (n + 2) % 3;
  if (b.previousSlotValid) Card_ApplyWordBonus(b, previous, slot);
  b.previousSlotValid = 1;
  Card_SortByScore(b.ringCodes[slot], b.ringScores[slot], b.ringRaw[slot]);
  // The previous slot is sorted again because the word bonus may have changed its order.
  if (n >= 1) Card_SortByScore(b.ringCodes[previous], b.ringScores[previous], b.ringRaw[previous]);
}

void Card_ClassifyBox(ChineseBandState& b, int x0, int x1, int y0, int y1, BoxReading* out) {
  std::memset(out, 0, sizeof *out);
  Card_SpanInkBox(b, x0, x1, y0, y1);
  const int l = b.spanLeft, r = b.spanRight, t = b.spanTop, bo = b.spanBottom;
  const SpanReaderTable& read = Card_SpanReaders();
  if (t < 0 || l < 0 || !read.prepare(b, l, r, t, bo, false)) {
    out->distances[0] = 300;
    out->score = 60;
    return;
  }
  CandidateSet cs{};
  read.hanzi(b, l, r, t, bo, false, &cs);
  std::copy_n(cs.codes, 10, out->codes);
  std::copy_n(cs.distances, 10, out->distances);
  std::copy_n(cs.rawCodes, 10, out->rawCodes);
  out->score = static_cast<uint16_t>(cs.distances[0] / 5);
  // A box more than four times as tall as wide that reads badly is taken for a 1: 5 columns by 21
  // rows qualifies, 5 by 20 does not.
  if (bo - t + 1 > 4 * (r - l + 1) && out->score >= 101) {
    out->codes[0] = AsciiClass('1');
    out->score = 50;
  }
}

// Finds the ink runs of the box from top to bottom and reads each as a glyph. The index moves on
// first, so a refusal at a later step leaves the record whole and the caller still advances. Parts
// are read and checked before the record array is touched.
void Card_SplitVerticalGroup(ChineseBandState& b, int* index) {
  const SegCharResult rec = b.records[*index];
  const int top = rec.top, H = rec.height, left = rec.left, right = rec.left + rec.width - 1;
  ++*index;
  if (H < 1 || H > 256) return;
  int runTop[5], runBottom[5], runs = 0;
  bool inRun = false;
  for (int y = top; y < top + H && y < b.height; ++y) {
    bool ink = false;
    for (int x = left; x <= right && !ink; ++x) ink = Card_BandInk(b, x, y);
    if (ink && !inRun) {
      if (runs == 5) return;
      runTop[runs] = y;
      inRun = true;
    }
    if (!ink && inRun) {
      runBottom[runs++] = y - 1;
      inRun = false;
    }
  }
  if (inRun) runBottom[runs++] = std::min(top + H, b.height) - 1;
  if (runs > 4) return;
  BoxReading parts[4];
  int count;
  // With no gap between glyphs the box is cut into thirds, which must all read as digits. For top
  // 0 and H 31 the rows are 0-10, 10-20 and 20-30.
  if (runs < 2) {
    // Up to four runs are accepted; the fifth place only lets a fifth run be counted and then
    // refused.
    count = 3;
    for (int k = 0; k < 3; ++k) {
      Card_ClassifyBox(b, left, right, top + k * H / 3, std::min(top + (k + 1) * H / 3, top + H - 1),
                       &parts[k]);
      const uint16_t c = parts[k].codes[0];
      if (c < AsciiClass('0') || c > AsciiClass('9') || parts[k].score >= 100) return;
    }
  } else {
    count = runs;
    for (int k = 0; k < runs; ++k) {
      Card_ClassifyBox(b, left, right, runTop[k], runBottom[k], &parts[k]);
      if (!Card_IsSymbolCode47(parts[k].codes[0]) || parts[k].score >= 100) return;
    }
  }
  const int r = *index - 1;
  if (b.recordCount + count - 1 > kBandRecordRoom - 1) return;
  SegCharResult* recs = b.records.get();
  // Opens count - 1 places behind the record, moving from the back so that records aren't
  // overwritten before they are moved.
  std::move_backward(recs + r + 1, recs + b.recordCount, recs + b.recordCount + count - 1);
  for (int k = 0; k < count; ++k) {
    SegCharResult& n = recs[r + k];
    n = rec;
    std::copy_n(parts[k].codes, 10, n.codes);
    std::copy_n(parts[k].distances, 10, n.distances);
  }
  b.recordCount += count - 1;
  *index = r + count;
}

void Card_RescoreBand(ChineseBandState& b) {
  b.previousSlotValid = 0;
  SegCharResult* recs = b.records.get();
  const int n = b.recordCount;
  Card_AddWordPartners(b, recs, n);
  for (int r = 0; r < n; ++r) {
    int codes[10], raws[10], scores[10];
    int k = 0;
    for (; k < 9; ++k) {
      if (recs[r].codes[k] == kNoCandidate) break;
      if (recs[r].codes[k] == 73) recs[r].codes[k] = 75;
      codes[k] = recs[r].codes[k];
      raws[k] = recs[r].rawCodes[k];
      // A positive bias favours the class: distance 120 with bias 9 gives 30 - 3 = 27.
      scores[k] = static_cast<int16_t>(recs[r].distances[k]) / 4 - ClassBias(codes[k]) / 3;
    }
    for (; k < 10; ++k) codes[k] = raws[k] = -1, scores[k] = 0;
    Card_DedupeCandidates(codes, raws, scores);
    Card_SortByScore(codes, scores, raws);
    Card_PushRingSlot(b, raws, r, codes, scores);
    if (r > 0) WriteSlot(b, recs[r - 1], (r - 1) % 3);
  }
  if (n > 0) WriteSlot(b, recs[n - 1], (n - 1) % 3);
  Card_FixSymbolContext(b);
  if (b.direction == 'V') {
    // The count is read afresh each round because a split adds records; the array itself stays in
    // place, so recs remains valid.
    for (int r = 0; r < b.recordCount;) {
      SegCharResult& rec = recs[r];
      const uint16_t c = rec.codes[0];
      if (Card_CodeIs(c, u'一') || c == AsciiClass('-') || c == AsciiClass('_')) {
        rec.codes[0] = rec.rawCodes[0] = AsciiClass(',');
        ++r;
        continue;
      }
      const bool asked = c == AsciiClass('M') || c == AsciiClass('m') || c == AsciiClass('u') ||
                         Card_CodeIs(c, u'”');
      const bool doubtful = c != kNoCandidate && !Card_IsSymbolCode(c) &&
                            (static_cast<int16_t>(rec.distances[0]) >= 81 ||
                             (r > 0 && r + 1 < b.recordCount && Card_CodeIs(recs[r + 1].codes[0], u'号')));
      if (asked || doubtful)
        Card_SplitVerticalGroup(b, &r);
      else
        ++r;
    }
  }
  for (int r = 0; r < b.recordCount; ++r) recs[r].indexInBand = static_cast<uint8_t>(r);
}
