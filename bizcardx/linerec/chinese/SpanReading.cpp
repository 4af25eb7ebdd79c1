// Tools of the segmentation search: band statistics, early symbol marks,
// span reading with its score and cache, cut columns, holes and emission.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "LineRecognition.h"
#include "chinese/ClassOfText.h"
#include "chinese/ClassTables.h"
#include "chinese/Classifier.h"
#include "chinese/Corrections.h"
#include "chinese/GlyphFeature.h"
#include "chinese/GlyphNormalise.h"
#include "chinese/RegionRecognition.h"
#include "chinese/SegmentSearch.h"

namespace {

// The sum is taken as int and capped at kDistanceCeiling before narrowing, so a penalty added to a
// large distance cannot wrap round to a small one that would rank as good.
uint16_t AddSat(uint16_t d, int add) {
  return static_cast<uint16_t>(std::min<int>(d + add, kDistanceCeiling));
}

// The glyph preparation reads the band's direction, so an unturned glyph is had by calling the
// band 'H' for the length of the call. The direction must be put back on every path, since later
// readings of the same band branch on it.
bool DefaultPrepare(ChineseBandState& b, int x0, int x1, int y0, int y1, bool unturned) {
  const char direction = b.direction;
  if (unturned) b.direction = 'H';
  int w = 0, h = 0;
  const int ok = Card_PrepareSegmentGlyph(b, x0, x1, y0, y1, &w, &h);
  b.direction = direction;
  return ok != 0;
}

// Reads whatever glyph the last prepare left in b.glyph and ignores the span arguments, so prepare
// must succeed for the same span just before this call.
void DefaultHanzi(ChineseBandState& b, int, int, int, int, bool, CandidateSet* out) {
  GlyphFeature feature{};
  Card_GlyphFeature(b.glyph, &feature);
  Card_ClassifyGlyph(feature, out);
}

// The verdict function leaves its candidates in b.candidates, which are then copied to out.
// Card_RecogniseSpan passes b.candidates itself as out, which makes the copy a harmless
// self-assignment; any other caller finds b.candidates overwritten as a side effect.
int DefaultSymbol(ChineseBandState& b, int, int, int, int, int w, int h, int position, bool unturned, CandidateSet* out) {
  const char direction = b.direction;
  if (unturned) b.direction = 'H';
  const int v = Card_SymbolVerdict(b, w, h, position);
  b.direction = direction;
  *out = b.candidates;
  // Symbol readings get their raw codes from the codes themselves, so that the later stages, which
  // carry both lists along, find them filled in.
  for (int k = 0; k < 10; ++k) out->rawCodes[k] = out->codes[k];
  return v;
}

const char kScoredSymbols[] = "#&()*+,-./0123456789:;<>@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]abcdefghijklmnopqrstuvwxyz|~";

// Tells which symbols are scored by their distance; the rest get a flat 450 in Card_SpanScore. The
// class codes are taken to run in ASCII order from '!' to '~', so the offset gives the character.
bool ScoredSymbol(uint16_t c) {
  if (c >= AsciiClass('!') && c <= AsciiClass('~')) {
    const char ch = static_cast<char>('!' + (c - AsciiClass('!')));
    return std::strchr(kScoredSymbols, ch) != nullptr;
  }
  return c == kBackquoteClass || Card_CodeIn(c, u"、《》");
}

// 0xFFFF with distance 4096 marks an empty slot, so an unfilled candidate neither matches a symbol
// range nor competes by distance.
void ClearSet(CandidateSet& cs) {
  for (int k = 0; k < 10; ++k) {
    cs.codes[k] = cs.rawCodes[k] = kNoCandidate;
    cs.distances[k] = 4096;
  }
}

// The result is zeroed first, so apart from the score of 500, the first distance of 300 and the
// given state, each field is 0, codes included.
void Unreadable(SpanResult* out, uint16_t state) {
  std::memset(out, 0, sizeof *out);
  out->score = kScoreUnreadable;
  out->distances[0] = 300;
  out->state = state;
}

// The hole tests of a span's reading.
void HoleTests(ChineseBandState& b, CandidateSet& cs, int x0, int x1, int y0, int y1) {
  const SpanReaderTable& read = Card_SpanReaders();
  // The glyph is prepared again because b.glyph may hold the unturned version, or, after a cache
  // hit, another span altogether. Without a glyph the count is -1, which fails each threshold
  // below.
  auto holes = [&]() { return read.prepare(b, x0, x1, y0, y1, false) ? Card_CountHoles(b) : -1; };
  uint16_t* c = cs.codes;
  uint16_t* d = cs.distances;
  if (Card_CodeIs(c[0], u'品')) {
    if (holes() >= 5) {
      // Only the codes change places; the distances stay in their slots and the demoted second one
      // gets 60 more. With distances 100 and 120 the new first code keeps 100 and the old one
      // stands at 180. The raw codes are left alone.
      std::swap(c[0], c[1]);
      d[1] = AddSat(d[1], 60);
    }
  } else if (Card_CodeIs(c[0], u'束') || Card_CodeIs(c[1], u'束')) {
    if (holes() >= 3) {
      if (Card_CodeIs(c[0], u'束')) std::swap(c[0], c[1]);
      d[1] = AddSat(d[1], 60);
    }
  } else if (Card_CodeIs(c[0], u'自')) {
    if (holes() >= 3) d[1] = AddSat(d[0], 80);
  } else if (Card_CodeIs(c[0], u'白')) {
    if (holes() >= 3) {
      d[1] = AddSat(d[1], 60);
      std::swap(c[0], c[1]);
    }
  }
}

}  // namespace

SpanReaderTable Card_DefaultSpanReaders() { return {&DefaultPrepare, &DefaultHanzi, &DefaultSymbol}; }

// Returns the one shared table by reference, so a replaced entry affects all later readings until
// it is set back, for which Card_DefaultSpanReaders gives a fresh copy.
SpanReaderTable& Card_SpanReaders() {
  static SpanReaderTable table = Card_DefaultSpanReaders();
  return table;
}

// Takes two thirds of the mean gap as a first guess g, then averages g with the gaps from g up to
// below 3g, so a few wide gaps do not pull the estimate up. Gaps 5, 6, 7, 10 between five runs:
// mean 7, g = 4, all four counted, (64 + 4 + 1) / 10 = 6. RunGap[k] is the gap before run k, so
// index 0 is not used.
void Card_EstimateGap(const ChineseBandState& b, int* gapEstimate, int* gapsUnreliable) {
  const int n = b.runCount;
  *gapsUnreliable = 1;
  *gapEstimate = 0;
  if (n < 2) return;
  int sum = 0;
  for (int k = 1; k < n; ++k) sum += b.RunGap[k];
  const int m = (sum + (n - 1) / 2) / (n - 1);
  const int g = 2 * m / 3;
  if (g == 0) return;
  // A guess of 1 or 2 is returned as it is and stays flagged unreliable, as do the cases of fewer
  // than two runs and of a zero guess.
  if (g < 3) {
    *gapEstimate = g;
    return;
  }
  int count = 0, total = g;
  for (int k = 1; k < n; ++k)
    if (b.RunGap[k] >= g && b.RunGap[k] < 3 * g) {
      ++count;
      total += b.RunGap[k];
    }
  const int avg = (2 * total + count + 1) / (2 * (count + 1));
  *gapEstimate = avg;
  *gapsUnreliable = avg < 4 || 2 * count <= n ? 1 : 0;
}

// Sets maxRunHeight, typicalHeight and smallHeight. Card_EstimatePitch reads the first two, so
// this must run before it. Runs of 30, 40, 38 and 10 give a maximum of 40, and a typical height of
// 37 from 40 + 30 + 40 + 38 over 4, rounded up within the integer division.
void Card_EstimateRunHeights(ChineseBandState& b) {
  const int n = b.runCount;
  int mx = 0;
  for (int k = 1; k < n; ++k) mx = std::max(mx, b.RunHeight[k]);
  b.maxRunHeight = mx;
  int sum = mx, count = 1;
  for (int k = 0; k < n; ++k)
    if (b.RunHeight[k] >= (mx + 1) / 2) {
      sum += b.RunHeight[k];
      ++count;
    }
  // The maximum is counted once more on top of the runs, which leans the mean towards the tallest
  // and keeps count from being zero when there are no runs.
  b.typicalHeight = (sum + count - 1) / count;
  sum = 0;
  count = 0;
  for (int k = 0; k < n; ++k)
    if (n < 3 || b.RunHeight[k] > mx / 3) {
      sum += b.RunHeight[k];
      ++count;
    }
  // A first mean leaves out runs up to a third of the maximum, unless there are fewer than three
  // runs. It then enters the second mean as one more sample, so that division has a nonzero count
  // as well.
  const int a = count > 0 ? (sum + count - 1) / count : 0;
  sum = a;
  count = 1;
  for (int k = 0; k < n; ++k)
    if (b.RunHeight[k] >= 2 * a / 3 && b.RunHeight[k] <= mx) {
      sum += b.RunHeight[k];
      ++count;
    }
  b.smallHeight = sum / count;
}

namespace {

// A run too wide to be told narrow by its shape alone, marked by its symbol
// reading (its ink box and candidates just set by the marking): whether it
// reads better as a hanzi, by the scores the segmentation search weighs.
bool ReadsBetterAsHanzi(ChineseBandState& b, int k) {
  // Symbol distances are divided by 5 and hanzi distances by 4, as in Card_SpanScore. A symbol
  // distance of 200 scores 40, so the hanzi reading must have a distance below 160 to win.
  const uint16_t symbolScore = static_cast<uint16_t>(b.cache[k].candidates.distances[0] / 5);
  // Relies on the ink box and the cache entry that Card_MarkNarrowRun has just set for run k; no
  // other span may be measured in between.
  const int l = b.spanLeft, r = b.spanRight, t = b.spanTop, bo = b.spanBottom;
  const SpanReaderTable& read = Card_SpanReaders();
  if (!read.prepare(b, l, r, t, bo, false)) return false;
  CandidateSet cs{};
  read.hanzi(b, l, r, t, bo, false, &cs);
  return !Card_IsSymbolCode(cs.codes[0]) && cs.codes[0] < kClassCount && cs.distances[0] / 4 < symbolScore;
}

}  // namespace

// Builds a histogram of the widths of unmarked runs, smooths it, and takes the best supported
// width as the pitch, with the band height t or the run heights as fallback where support is thin.
// It also sets RunMark and pitch2, and fills the cache with the early symbol readings.
void Card_EstimatePitch(ChineseBandState& b, int n) {
  const int t = b.textHeight;
  // Narrow runs are measured against the tallest run rather than the band,
  // which a rolled line makes taller than its characters; a condensed
  // face's hanzi stand at about three quarters of it and are no narrow runs.
  const int glyphHeight = std::min(t, b.maxRunHeight);
  int hist[330] = {};
  int widestSquare = 0;
  for (int k = 0; k < n; ++k) {
    const int w = b.RunWidth[k], h = b.RunHeight[k];
    if (10 * w <= 7 * glyphHeight + 2 && 6 * h >= t + 3 && w < 24) {
      b.RunMark[k] = Card_MarkNarrowRun(b, k, k);
      // Of the runs passing the width test, the widest are checked against a hanzi reading. With
      // glyphHeight 30 runs up to 21 columns are marked, and those of 20 and 21 are checked. If
      // the hanzi wins, both the mark and the cache entry are dropped, or emission would reuse the
      // symbol candidates.
      if (b.RunMark[k] > 1 && b.cache != nullptr && 20 * w > 13 * glyphHeight + 4 && ReadsBetterAsHanzi(b, k)) {
        b.RunMark[k] = 0;
        b.cache[k] = SpanCacheEntry{};
      }
    }
    if (10 * w < 12 * h) widestSquare = std::max(widestSquare, w);
    if (2 * w <= h && w < 24) continue;
    if (w < 300 && b.RunMark[k] == 0) ++hist[w];
  }
  int smooth[330] = {};
  for (int w = 10; w <= 289; ++w) {
    if (hist[w] == 0) continue;
    // Each width that occurs collects the runs within a tenth of it, so 30 gathers 27 to 33. The
    // limits of 10 and 289 keep the window inside hist.
    for (int v = w - w / 10; v <= w + w / 10; ++v) smooth[w] += hist[v];
  }
  auto search = [&](int from) {
    int best = from, value = -1;
    for (int w = from; 10 * w < 18 * t && 10 * w < 3000 && w < 330; ++w)
      if (smooth[w] >= value) {
        value = smooth[w];
        best = w;
      }
    return best;
  };
  int best = search(std::max(16, t / 2));
  // The second search may start beyond the table and then just returns its start, so both results
  // are capped at 329 before they index smooth.
  const int second = std::min(search(best + 5), 329);
  best = std::min(best, 329);
  b.pitch2 = smooth[second] > 2 ? second : best;
  // A wider second peak replaces the first when it is at least 1.3 times as wide, has more than
  // half its support and at least 4 runs: 40 can replace 30, but 38 cannot.
  if (10 * second >= 13 * best && smooth[second] > smooth[best] / 2 && smooth[second] >= 4)
    best = second;
  int pitch = best;
  if (smooth[best] < 3 && std::abs(t - best) >= 6 && n > 5) pitch = b.pitch2 = t;
  if (n <= 5 && smooth[best] <= 1 && 4 * std::abs(t - best) > t) pitch = b.pitch2 = t;
  if (pitch < 6) pitch = b.pitch2 = t;
  // The widest run that is not much wider than tall overrides a smaller pitch, provided its
  // support is at least 8 and no more than 3 below that of the chosen peak.
  if (widestSquare < 330 && pitch < widestSquare &&
      smooth[widestSquare] >= std::max(smooth[best] - 3, 8))
    pitch = widestSquare;
  if (3 * pitch < 2 * t && smooth[best] < 6) {
    pitch = b.typicalHeight;
    b.pitch2 = b.maxRunHeight;
  }
  // One or two runs make no histogram worth using. Two runs of like width give their rounded mean,
  // 30 and 34 giving 32, unless that exceeds 1.5 times t. A single run leaves the pitch found
  // above, as c cannot reach 2.
  if (n < 3 && n > 0) {
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += b.RunWidth[k];
    const int a = (2 * sum + n) / (2 * n);
    int s = 0, c = 0;
    for (int k = 0; k < n; ++k)
      if (3 * b.RunWidth[k] >= 2 * a) {
        s += b.RunWidth[k];
        ++c;
      }
    if (c >= 2) {
      pitch = (2 * s + c) / (2 * c);
      if (2 * pitch > 3 * t) pitch = t;
    }
  }
  b.pitch = pitch;
}

// Mind the order: j is the last run and i the first. Returns the symbol verdict, with 0 for no
// symbol, for a box only one column wide and for a box outside the size limits. It leaves the ink
// box in the band's span fields.
int Card_MarkNarrowRun(ChineseBandState& b, int j, int i) {
  if (b.RunBottom[i] < b.RunTop[i]) return 0;
  Card_SpanInkBox(b, b.RunStart[i], b.RunEnd[j], b.RunTop[i], b.RunBottom[i]);
  const int l = b.spanLeft, r = b.spanRight, t = b.spanTop, bo = b.spanBottom;
  if (t < 0 || bo - t + 1 < 3 || r - l + 1 >= 129 || bo - t + 1 >= 129 || r <= l || bo <= t) return 0;
  const SpanReaderTable& read = Card_SpanReaders();
  if (!read.prepare(b, l, r, t, bo, false)) return 0;
  CandidateSet cs{};
  const int v = read.symbol(b, l, r, t, bo, r - l + 1, bo - t + 1, b.RunBottom[i], false, &cs);
  // A single run keeps its candidates even when the verdict is negative. The state says that they
  // are symbol candidates only, so Card_RecogniseSpan reads the run anew, while emission may take
  // them over.
  if (i == j && b.cache != nullptr) {
    b.cache[i].candidates = cs;
    b.cache[i].state = kSpanSymbolMarked;
    b.cache[i].turnedFlag = 0;
  }
  return v < 0 ? 0 : v;
}

// Measures the span from the per-column tops and bottoms without scanning pixels. The width is
// that of the clipped columns, blank edges included, unlike the ink box of Card_SpanInkBox. When a
// row is -1 the outputs are not written.
bool Card_SpanExtent(const ChineseBandState& b, int x0, int x1, int y0, int y1, int* width, int* height) {
  if (y0 == -1 || y1 == -1) return false;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, b.width - 1);
  *width = x1 - x0 + 1;
  int top = y1, bottom = y0;
  for (int x = x0; x <= x1; ++x) {
    top = std::min<int>(top, b.ColTop[x]);
    bottom = std::max<int>(bottom, b.ColBottom[x]);
  }
  top = std::max(top, y0);
  *height = std::min(bottom, y1) - top + 1;
  return *height > 0 && *width > 0;
}

// Scans the pixels and leaves the tight ink box in the band's span fields, overwriting that of the
// previous call. All four are -1 when the span is blank, so callers must test spanTop or spanLeft
// before using the box.
void Card_SpanInkBox(ChineseBandState& b, int x0, int x1, int y0, int y1) {
  b.spanTop = b.spanBottom = b.spanLeft = b.spanRight = -1;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, b.width - 1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, b.height - 1);
  auto rowInk = [&](int y) {
    for (int x = x0; x <= x1; ++x)
      if (Card_BandInk(b, x, y)) return true;
    return false;
  };
  for (int y = y0; y <= y1; ++y)
    if (rowInk(y)) {
      if (b.spanTop < 0) b.spanTop = y;
      b.spanBottom = y;
    }
  if (b.spanTop < 0) return;
  for (int x = x0; x <= x1; ++x) {
    bool ink = false;
    for (int y = b.spanTop; y <= b.spanBottom && !ink; ++y) ink = Card_BandInk(b, x, y);
    if (!ink) continue;
    if (b.spanLeft < 0) b.spanLeft = x;
    b.spanRight = x;
  }
}

int Card_ColumnRangeInkHeight(const ChineseBandState& b, int x1, int x0) {
  if (x0 < 0 || x1 >= b.width || x1 < x0) return 0;
  int top = -1, bottom = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Card_BandInk(b, x, y)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

// Starts in the middle and looks right, then left, for a column with a smaller extent. A column
// must beat the current choice by more than half its distance from it, which keeps the cut near
// the centre: from column 15 with extent 8, column 19 needs less than 6.
int Card_BestCutColumn(const ChineseBandState& s, int a, int b) {
  a = std::clamp(a, 0, std::max(s.inkRight, 0));
  b = std::clamp(b, 0, std::max(s.inkRight, 0));
  if (a >= b) return a;
  int choice = a + (b - a + 1) / 2;
  int v = s.ColExtent[choice];
  const int m = choice;
  for (int x = m + 1; x <= b - 1; ++x)
    if (s.ColExtent[x] < v - (x - choice) / 2) {
      choice = x;
      v = s.ColExtent[x];
    }
  for (int x = choice - 1; x >= a; --x)
    if (s.ColExtent[x] < v - (choice - x) / 2) {
      choice = x;
      v = s.ColExtent[x];
    }
  return choice;
}

// Works on the box of the last Card_SpanInkBox call. The rows passed in serve only to reject an
// empty range and to give the symbol reading its row position.
int Card_SymbolVerdictOfSpan(ChineseBandState& b, int y0, int y1) {
  if (y1 <= y0 || b.spanTop < 0 || b.spanLeft < 0) return 0;
  const int l = b.spanLeft, r = b.spanRight, t = b.spanTop, bo = b.spanBottom;
  const int w = r - l + 1, h = bo - t + 1;
  const SpanReaderTable& read = Card_SpanReaders();
  if (!read.prepare(b, l, r, t, bo, false)) return 0;
  if ((h < 3 && w < 8) || w > 256 || h > 256) return 0;
  CandidateSet cs{};
  const int v = read.symbol(b, l, r, t, bo, w, h, y1, false, &cs);
  return v < 0 ? 0 : v;
}

// Counts enclosed background areas in the prepared 64 x 64 glyph: 1 is ink, 0 unvisited
// background, and negative labels are visited. Filling goes in four directions, so strokes
// touching only at corners still close a hole.
int Card_CountHoles(ChineseBandState& b) {
  int* lab = b.labels.get();
  for (int k = 0; k < 64 * 64; ++k) lab[k] = b.glyph[k] != 0 ? 1 : 0;
  // The frame is labelled as outside even where it has ink, which gives the outer fill its
  // starting points all round and keeps later fills off the border.
  for (int k = 0; k < 64; ++k) lab[k] = lab[63 * 64 + k] = lab[k * 64] = lab[k * 64 + 63] = -1;
  int stack[64 * 64];
  auto spread = [&](int seed, int label) {
    int top = 0, count = 0;
    stack[top++] = seed;
    lab[seed] = label;
    while (top > 0) {
      const int p = stack[--top];
      ++count;
      const int y = p / 64, x = p % 64;
      const int next[4] = {y > 0 ? p - 64 : -1, y < 63 ? p + 64 : -1, x > 0 ? p - 1 : -1,
                           x < 63 ? p + 1 : -1};
      for (int q : next)
        if (q >= 0 && lab[q] == 0) {
          // A cell is labelled when pushed, not when popped, so it enters the stack at most once
          // and 64 x 64 entries are enough.
          lab[q] = label;
          stack[top++] = q;
        }
    }
    return count;
  };
  // Round -1: the background reached from the frame.
  for (int k = 0; k < 64; ++k)
    for (int q : {k, 63 * 64 + k, k * 64, k * 64 + 63}) {
      const int y = q / 64, x = q % 64;
      const int in[4] = {y > 0 ? q - 64 : -1, y < 63 ? q + 64 : -1, x > 0 ? q - 1 : -1,
                         x < 63 ? q + 1 : -1};
      for (int p : in)
        if (p >= 0 && lab[p] == 0) spread(p, -1);
    }
  int holes = 0;
  for (int label = -2;; --label) {
    int seed = -1;
    for (int y = 1; y <= 62 && seed < 0; ++y)
      for (int x = 1; x <= 62; ++x)
        if (lab[y * 64 + x] == 0) {
          seed = y * 64 + x;
          break;
        }
    if (seed < 0) return holes;
    // Pockets of fewer than 4 pixels are filled but not counted as holes. The fifth pocket ends
    // the search with 6 whatever the sizes, which is enough for callers that compare with 3 and 5.
    if (spread(seed, label) >= 4) ++holes;
    if (label == -6) return 6;
  }
}

uint16_t Card_SpanScore(uint16_t* code, uint16_t distance, int w, int h) {
  uint16_t score;
  const uint16_t c = *code;
  if (!Card_IsSymbolCode47(c)) {
    score = static_cast<uint16_t>(distance / 4);
  } else if (c == AsciiClass('|')) {
    // A flat '|' is really an underscore, so the caller's code is rewritten in place. One that is
    // wider than tall, or under 6 rows, without being that flat gets the poor score of 450.
    if (w >= 4 * h && h <= 5) {
      *code = AsciiClass('_');
      score = static_cast<uint16_t>(distance / 5);
    } else if (h < w || h < 6) {
      score = 450;
    } else {
      score = static_cast<uint16_t>(distance / 5);
    }
  } else {
    score = ScoredSymbol(c) ? static_cast<uint16_t>(distance / 5) : 450;
  }
  // Long flat strokes are scored by shape alone, overriding what was set above, even 450. A box of
  // 40 x 4 gives 50 / 10 = 5, and the longer the stroke the better the score.
  if (h > 0 && w >= 4 * h && h < 10) score = static_cast<uint16_t>(50 / (w / h));
  return score;
}

// Reads a span without emitting it: from the cache, as a symbol if the box is small, otherwise as
// a hanzi. The hole and geometry corrections follow, and the score is taken last, from the
// corrected first distance.
void Card_RecogniseSpan(ChineseBandState& b, SpanResult* out, int i, int j, int x0, int x1, int y0, int y1) {
  const SpanReaderTable& read = Card_SpanReaders();
  ClearSet(b.candidates);
  ClearSet(b.scratch);
  int w = 0, h = 0;
  if (!Card_SpanExtent(b, x0, x1, y0, y1, &w, &h)) return Unreadable(out, kSpanRead);
  CandidateSet& cs = b.candidates;
  uint16_t turned = 0;
  int valid = 10;
  // The cache is keyed by run and not by columns, so i == j must mean the whole run. A part of a
  // run has to be passed with j = -1, or it would receive and store the reading of the full run.
  SpanCacheEntry* entry = i == j && b.cache != nullptr ? &b.cache[i] : nullptr;
  if (entry != nullptr && entry->state == kSpanRead) {
    cs = entry->candidates;
    turned = entry->turnedFlag;
    valid = 9;
  } else if (w < 11 || h < 12) {
    if (!read.prepare(b, x0, x1, y0, y1, false)) return Unreadable(out, kSpanRead);
    if (y1 < y0 || read.symbol(b, x0, x1, y0, y1, w, h, y1, false, &cs) == -1) {
      Unreadable(out, 0);
      out->distances[0] = 0;
      return;
    }
    if (b.direction == 'V' && cs.distances[0] > 300) {
      const CandidateSet turnedSet = cs;
      if (read.prepare(b, x0, x1, y0, y1, true) &&
          read.symbol(b, x0, x1, y0, y1, w, h, y1, true, &cs) != -1) {
        turned = 0x80;
        // The unturned reading replaces the turned one unless the turned distance is lower and
        // under 400. Turned 350 against unturned 380 stays turned; 420 against 450 becomes
        // unturned.
        if (turnedSet.distances[0] < cs.distances[0] && turnedSet.distances[0] < 400) {
          cs = turnedSet;
          turned = 0;
        }
      } else {
        cs = turnedSet;
      }
    }
  } else {
    if (!read.prepare(b, x0, x1, y0, y1, false)) return Unreadable(out, kSpanRead);
    read.hanzi(b, x0, x1, y0, y1, false, &cs);
    if (b.direction == 'V' && cs.distances[0] > 300 && read.prepare(b, x0, x1, y0, y1, true)) {
      read.hanzi(b, x0, x1, y0, y1, true, &b.scratch);
      // In a vertical band the unturned glyph is accepted only as a symbol, and only with a
      // distance that is both lower and under 400; otherwise the turned hanzi reading stands.
      if (Card_IsSymbolCode47(b.scratch.codes[0]) && b.scratch.distances[0] < cs.distances[0] &&
          b.scratch.distances[0] < 400) {
        cs = b.scratch;
        turned = 0x80;
      }
    }
  }
  // Stored before the hole and geometry corrections, which therefore run afresh on each cache hit
  // and are not applied twice.
  if (entry != nullptr && entry->state != kSpanRead) {
    entry->candidates = cs;
    entry->state = kSpanRead;
    entry->turnedFlag = turned;
  }
  for (int k = valid; k < 10; ++k) cs.distances[k] = 4096;
  HoleTests(b, cs, x0, x1, y0, y1);
  Card_FixByGeometry(b, &cs, w, y0, y1, h);
  out->turnedFlag = turned;
  std::copy_n(cs.codes, 10, out->codes);
  std::copy_n(cs.distances, 10, out->distances);
  std::copy_n(cs.rawCodes, 9, out->rawCodes);
  // The score may turn '|' into '_' in the result's code; the band's candidates and the raw codes
  // keep the original.
  out->score = Card_SpanScore(&out->codes[0], cs.distances[0], w, h);
  out->state = kSpanRead;
}

// Fills the slot at recordCount and advances the count only at the end. Each failure after the
// room check clears the slot instead, so the next emission starts from a clean record with no
// preset flag left over.
void Card_EmitSpan(ChineseBandState& b, int i, int j, int x0, int x1, int y0, int y1) {
  if (b.recordCount >= kBandRecordRoom - 1) return;
  SegCharResult& rec = b.records[b.recordCount];
  const bool preset = rec.preset == 1;
  Card_SpanInkBox(b, x0, x1, y0, y1);
  int w = b.spanRight - b.spanLeft + 1, h = b.spanBottom - b.spanTop + 1;
  // A blank span has all box fields at -1, which makes w and h come out as 1, so the -1 tests are
  // needed besides the size tests.
  if (b.spanTop < 0 || b.spanLeft < 0 || b.spanBottom < 1 || w < 1 || h < 1 || x1 < x0 ||
      y1 < y0 || (h < 2 && w < 3)) {
    rec = SegCharResult{};
    return;
  }
  rec.top = static_cast<uint16_t>(b.spanTop);
  rec.left = static_cast<uint16_t>(b.spanLeft);
  rec.height = static_cast<uint16_t>(h);
  rec.width = static_cast<uint16_t>(w);
  rec.indexInBand = static_cast<uint8_t>(b.recordCount);
  rec.bandHeight = static_cast<uint16_t>(b.height);
  if (!preset) {
    const SpanReaderTable& read = Card_SpanReaders();
    CandidateSet cs{};
    ClearSet(cs);
    uint16_t turned = 0;
    int valid = 10;
    SpanCacheEntry* entry = i == j && b.cache != nullptr ? &b.cache[i] : nullptr;
    const int l = b.spanLeft, r = b.spanRight, t = b.spanTop, bo = b.spanBottom;
    if (entry != nullptr && entry->state == kSpanRead) {
      cs = entry->candidates;
      turned = entry->turnedFlag;
      valid = 9;
    } else {
      int ew = 0, eh = 0;
      if (!Card_SpanExtent(b, l, r, t, bo, &ew, &eh)) {
        rec = SegCharResult{};
        return;
      }
      const bool marked = i == j && b.RunMark[i] > 1;
      // Marked runs, tiny boxes and thin ones are read as symbols; thin means up to 10 columns at
      // a height of 35. A symbol reading cached by the marking is reused without preparing the
      // glyph.
      if (marked || (ew < 6 && eh < 6) || 7 * ew <= 2 * eh) {
        if (entry != nullptr && entry->state == kSpanSymbolMarked) {
          cs = entry->candidates;
        } else if (!read.prepare(b, l, r, t, bo, false) || b.RunBottom[i] < b.RunTop[i] ||
                   read.symbol(b, l, r, t, bo, ew, eh, b.RunBottom[i], false, &cs) == -1) {
          rec = SegCharResult{};
          return;
        }
        if (b.direction == 'V' && cs.distances[0] > 300) {
          CandidateSet other{};
          if (read.prepare(b, l, r, t, bo, true) &&
              read.symbol(b, l, r, t, bo, ew, eh, b.RunBottom[i], true, &other) != -1 &&
              other.distances[0] <= cs.distances[0]) {
            cs = other;
            turned = 1;
          }
        }
      } else {
        if (!read.prepare(b, l, r, t, bo, false)) {
          rec = SegCharResult{};
          return;
        }
        read.hanzi(b, l, r, t, bo, false, &cs);
        if (b.direction == 'V' && cs.distances[0] > 400 && read.prepare(b, l, r, t, bo, true)) {
          CandidateSet other{};
          read.hanzi(b, l, r, t, bo, true, &other);
          if (Card_IsSymbolCode47(other.codes[0]) && other.distances[0] < cs.distances[0] &&
              other.distances[0] < 400) {
            cs = other;
            turned = 1;
          }
        }
      }
      if (entry != nullptr && entry->state != kSpanRead) {
        entry->candidates = cs;
        entry->state = kSpanRead;
        entry->turnedFlag = turned;
      }
    }
    for (int k = valid; k < 10; ++k) cs.distances[k] = 4096;
    // A stroke over 24 columns wide and under 4 rows high is taken as 一 whatever the classifier
    // said; the distances are left as read.
    if (w > 24 && h < 4) cs.codes[0] = cs.rawCodes[0] = Card_ClassOfChar(u'一');
    Card_FixByGeometry(b, &cs, w, b.spanTop, b.spanBottom, h);
    for (int k = 0; k < 9; ++k) {
      rec.codes[k] = cs.codes[k];
      rec.rawCodes[k] = cs.rawCodes[k];
      rec.distances[k] = cs.distances[k];
    }
    rec.codes[9] = rec.rawCodes[9] = kNoCandidate;
    rec.distances[9] = 0;
    rec.runCount = j < 0 ? 1u : static_cast<uint32_t>(j - i + 1);
    rec.turnedFlag = turned;
  }
  rec.preset = 0;
  // The emission rules have the last word: when they return false the record is dropped and the
  // count stays.
  if (!Card_RulesAtEmission(b, rec, y0, y1)) {
    rec = SegCharResult{};
    return;
  }
  ++b.recordCount;
}

// Emits a reading already made by Card_RecogniseSpan. The candidates go into the next free slot
// with preset = 1, which makes Card_EmitSpan skip its own reading and add only the box and the
// emission rules.
void Card_EmitSpanResult(ChineseBandState& b, const SpanResult& r, int i, int j, int x0, int x1, int y0, int y1,
                         int* lastPitch) {
  if (b.recordCount >= kBandRecordRoom - 1) return;
  SegCharResult& rec = b.records[b.recordCount];
  rec = SegCharResult{};
  rec.preset = 1;
  for (int k = 0; k < 9; ++k) {
    rec.codes[k] = r.codes[k];
    rec.rawCodes[k] = r.rawCodes[k];
    rec.distances[k] = r.distances[k];
  }
  rec.codes[9] = rec.rawCodes[9] = kNoCandidate;
  rec.runCount = j < 0 ? 1u : static_cast<uint32_t>(j - i + 1);
  rec.turnedFlag = r.turnedFlag;
  Card_EmitSpan(b, i, j, x0, x1, y0, y1);
  // Only a well scored reading outside the symbol range informs the pitch: lastPitch takes its
  // width, and pitch2 can grow here but not shrink.
  if (r.score < 60 && !Card_IsSymbolCode(r.codes[0])) {
    *lastPitch = x1 - x0 + 1;
    if (b.pitch2 < *lastPitch) b.pitch2 = *lastPitch;
  }
}

bool Card_IsSplitProneHanzi(uint16_t c) {
  return Card_CodeIn(c, u"北部传访服股划化刊龙司台心真址州讯阳巾深笼济编湾淡新限村科祥枓锦馆");
}
// This is an exclusion list, so any code not named in it passes, symbols and empty candidates
// included.
bool Card_IsMergeableHanzi(uint16_t c) { return !Card_CodeIn(c, u"佃旧乱呻卵皿川豁删哪卜伊血"); }
bool Card_IsSteadyHanzi(uint16_t c, char direction) {
  if (Card_CodeIn(c, u"由吝孑辛菩")) return false;
  return !(Card_CodeIs(c, u'直') && direction == 'V');
}

namespace {

// Returns 0 for a code outside the ASCII classes, which fails each range test of the caller.
int CharOf(uint16_t code) {
  if (code >= AsciiClass('!') && code <= AsciiClass('~')) return '!' + (code - AsciiClass('!'));
  return 0;
}

}  // namespace

bool Card_IsDistinctiveLatinCode(uint16_t code) {
  const int c = CharOf(code);
  return (c >= 'A' && c <= 'Z' && !std::strchr("EHIJO", c)) ||
         (c >= 'a' && c <= 'z' && !std::strchr("ijlo", c)) || (c >= '2' && c <= '9');
}
// Takes a character instead of a class code, and unlike Card_IsDistinctiveLatinCode also leaves
// out 'n'.
bool Card_IsDistinctiveLatinChar(int c) {
  return (c >= 'A' && c <= 'Z' && !std::strchr("EHIJO", c)) ||
         (c >= 'a' && c <= 'z' && !std::strchr("ijlno", c)) || (c >= '2' && c <= '9');
}
bool Card_IsRoundChar(int c) {
  // The test for c > 0 matters because strchr also finds the terminating zero, so 0 would
  // otherwise count as a round character.
  return (c >= '0' && c <= '9' && c != '1') || (c > 0 && c < 128 && std::strchr("oOcCEmF()A#", c));
}
bool Card_IsCodeChar(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z' && c != 'I' && c != 'J') || (c > 0 && c < 128 && std::strchr("-_()/", c));
}
