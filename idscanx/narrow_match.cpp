/*
 * Recognises a narrow glyph by template distance followed by shape tests. ClassifyNarrowRun scales
 * the trimmed run to 32 x 32 pixels in the workspace's shared NarrowFeatures. MatchNarrowTemplates
 * derives contour depths and stroke counts from that image, which must happen before anything is
 * scored, and DecideNarrowLetter picks the letter from the template scores. Scores are distances,
 * so lower is better, and a result of 0 means no letter was accepted.
 */
#include "narrow_match.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "narrow_templates.h"
#include "segment_runs.h"

namespace idscanx {
namespace {

// A rejected letter scores above the acceptance limit of 60 in DecideNarrowLetter, while a lifted
// one falls below it.
constexpr int kReject = 100;
constexpr int kLift = 50;

int NibbleDistance(int t, int v) {
  // A nibble of 15 matches anything. Otherwise depths 3 and 5 cost 0, 3 and 8 cost 1, and 3 and 9
  // cost 2.
  if (t == 15 || v == 15) return 0;
  const int d = std::abs(t - v);
  return d <= 2 ? 0 : d <= 5 ? 1 : 2;
}

// Keeps measured depths off the wildcard value 15; even a blank line of depth 32 counts as 14.
int Capped(int depth) { return std::min(depth, 14); }

// A template has 64 bytes: 32 for the rows with left depth in the high nibble and right in the
// low, then 32 for the columns with top and bottom. At 2 per nibble the worst score is 256.
int TemplateScore(const NarrowFeatures& f, const uint8_t* t) {
  int s = 0;
  for (int r = 0; r < 32; ++r) {
    s += NibbleDistance(t[r] >> 4, Capped(f.leftDepth[r]));
    s += NibbleDistance(t[r] & 15, Capped(f.rightDepth[r]));
  }
  for (int c = 0; c < 32; ++c) {
    s += NibbleDistance(t[32 + c] >> 4, Capped(f.topDepth[c]));
    s += NibbleDistance(t[32 + c] & 15, Capped(f.bottomDepth[c]));
  }
  return s;
}

// Both ends are included.
int Sum(const int16_t* hist, int from, int to) {
  int s = 0;
  for (int i = from; i <= to; ++i) s += hist[i];
  return s;
}

// Stroke limits of the letters without a hand-written test: rows with two
// or more strokes, columns with three or more, columns with four or more.
// -1 leaves a bound open. Loose enough for every training face's glyph.
struct StrokeLimits {
  char letter;
  int8_t minRowsMulti, maxRowsMulti;
  int8_t minColsTriple, maxColsTriple;
  int8_t maxColsQuad;
};
constexpr StrokeLimits kLimits[] = {
    {'3', -1, 24, 4, -1, 3},  {'5', -1, 24, 3, -1, 3},  {'6', 4, -1, 3, -1, 3},
    {'8', 6, -1, 4, -1, 3},   {'9', 4, -1, 3, -1, 3},   {'?', -1, 18, -1, -1, 3},
    {'b', 4, -1, -1, 24, 2},  {'c', -1, 14, -1, 26, 1}, {'C', -1, 14, -1, 26, 1},
    {'d', 4, -1, -1, 24, 2},  {'e', 3, -1, 4, -1, 2},   {'f', -1, 10, -1, 20, 1},
    {'g', 3, -1, 3, -1, 3},   {'h', 6, -1, -1, 6, 0},   {'i', -1, 6, -1, 20, 2},
    {'I', -1, 4, -1, 8, 0},   {'j', -1, 6, -1, 20, 2},  {'J', -1, 10, -1, 10, 1},
    {'k', 3, -1, -1, 16, 1},  {'m', 8, -1, -1, 6, 0},   {'n', 6, -1, -1, 6, 0},
    {'p', 4, -1, -1, 24, 2},  {'P', 3, -1, -1, 24, 1},  {'r', -1, 14, -1, 8, 0},
    {'x', 4, -1, -1, 12, 1},  {'y', 4, -1, -1, 14, 1},  {'[', -1, 6, -1, 20, 1},
    {']', -1, 6, -1, 20, 1},  {',', -1, 8, -1, 8, 0},   {'\'', -1, 6, -1, 6, 0},
    {'`', -1, 6, -1, 6, 0},   {'!', -1, 4, -1, 8, 1},   {')', -1, 6, -1, 6, 0},
    {'l', -1, 6, -1, 8, 0},   {'1', -1, 8, -1, 10, 1},  {'t', -1, 8, -1, 12, 1},
    {'(', -1, 6, -1, 6, 0},   {'/', -1, 8, -1, 6, 0},   {'7', -1, 8, -1, 16, 1},
};

// Letters open on one side: at least `lines` rows or columns there must
// lie 10 or more pixels deep (0 left, 1 right, 2 top, 3 bottom).
struct OpenSide {
  char letter;
  int8_t side;
  int8_t lines;
};
constexpr OpenSide kOpen[] = {
    {'n', 3, 6}, {'m', 3, 6}, {'h', 3, 6}, {'r', 3, 8}, {'u', 2, 6}, {'v', 2, 8}, {'w', 2, 6},
    {'y', 2, 6}, {'x', 2, 6}, {'x', 3, 6}, {'c', 1, 6}, {'C', 1, 6}, {'(', 1, 12}, {'[', 1, 12},
    {')', 0, 12}, {']', 0, 12}, {'3', 0, 6}, {'7', 0, 10}, {'j', 0, 6}, {'J', 0, 6}, {'k', 1, 4},
    {'9', 0, 6}, {'6', 1, 6}, {'5', 1, 4}, {'2', 0, 6},
};

bool ClosedWhereOpen(const NarrowFeatures& f, char letter) {
  const int16_t* depth[] = {f.leftDepth, f.rightDepth, f.topDepth, f.bottomDepth};
  // A letter listed twice, such as x, must be open on both sides; one not listed passes. For n, at
  // least six columns must be blank for 10 pixels from the bottom.
  for (const OpenSide& o : kOpen) {
    if (o.letter != letter) continue;
    int deep = 0;
    for (int i = 0; i < 32; ++i) deep += depth[o.side][i] >= 10;
    if (deep < o.lines) return true;
  }
  return false;
}

const StrokeLimits* LimitsOf(char letter) {
  for (const StrokeLimits& l : kLimits)
    if (l.letter == letter) return &l;
  return nullptr;
}

// A negative bound is not checked.
bool Outside(int value, int lo, int hi) { return (lo >= 0 && value < lo) || (hi >= 0 && value > hi); }

}  // namespace

void ContourProfiles32(NarrowFeatures& f) {
  const uint8_t* im = f.image;
  for (int r = 0; r < 32; ++r) {
    // Depth is the number of blank pixels before the first ink, so a blank line gives 32 and the
    // histograms need entries 0 to 32.
    int l = 0, rr = 0;
    while (l < 32 && !im[r * 32 + l]) ++l;
    while (rr < 32 && !im[r * 32 + 31 - rr]) ++rr;
    f.leftDepth[r] = int16_t(l);
    f.rightDepth[r] = int16_t(rr);
  }
  for (int c = 0; c < 32; ++c) {
    int t = 0, b = 0;
    while (t < 32 && !im[t * 32 + c]) ++t;
    while (b < 32 && !im[(31 - b) * 32 + c]) ++b;
    f.topDepth[c] = int16_t(t);
    f.bottomDepth[c] = int16_t(b);
  }
  std::fill(std::begin(f.leftHist), std::end(f.leftHist), int16_t(0));
  std::fill(std::begin(f.rightHist), std::end(f.rightHist), int16_t(0));
  std::fill(std::begin(f.topHist), std::end(f.topHist), int16_t(0));
  std::fill(std::begin(f.bottomHist), std::end(f.bottomHist), int16_t(0));
  for (int i = 0; i < 32; ++i) {
    f.leftHist[f.leftDepth[i]]++;
    f.rightHist[f.rightDepth[i]]++;
    f.topHist[f.topDepth[i]]++;
    f.bottomHist[f.bottomDepth[i]]++;
  }
  f.maxLeftCount = *std::max_element(std::begin(f.leftHist), std::end(f.leftHist));
  int ts = 0, bs = 0;
  for (int i = 0; i <= 32; ++i) {
    ts += f.topHist[i];
    bs += f.bottomHist[i];
    // Holds how many columns have a depth of at most i, reaching 32 at the last entry.
    f.topCumulative[i] = int16_t(ts);
    f.bottomCumulative[i] = int16_t(bs);
  }
}

void StrokeCounts32(NarrowFeatures& f) {
  // An alternating line has 16 strokes: the histograms hold 0..16.
  std::fill(std::begin(f.rowStrokeHist), std::end(f.rowStrokeHist), int16_t(0));
  std::fill(std::begin(f.colStrokeHist), std::end(f.colStrokeHist), int16_t(0));
  for (int i = 0; i < 32; ++i) {
    int rows = 0, cols = 0;
    for (int k = 0; k < 32; ++k) {
      // A stroke is counted at its first pixel, that is, ink at the edge or after a blank.
      rows += f.image[i * 32 + k] && (k == 0 || !f.image[i * 32 + k - 1]);
      cols += f.image[k * 32 + i] && (k == 0 || !f.image[(k - 1) * 32 + i]);
    }
    f.rowStrokes[i] = int16_t(rows);
    f.colStrokes[i] = int16_t(cols);
    f.rowStrokeHist[rows]++;
    f.colStrokeHist[cols]++;
  }
}

int SortTopTen(int* indices, int* scores, int count) {
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps equal scores in their incoming order, so ties go to the earlier
  // template.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] < scores[b]; });
  const int kept = std::min(count, 10);
  std::vector<int> idx(static_cast<size_t>(kept)), sc(static_cast<size_t>(kept));
  for (int i = 0; i < kept; ++i) idx[size_t(i)] = indices[order[size_t(i)]], sc[size_t(i)] = scores[order[size_t(i)]];
  // The result goes through temporaries because the sort order still refers to the old positions.
  // Entries beyond the kept ones are left as they were.
  std::copy(idx.begin(), idx.end(), indices);
  std::copy(sc.begin(), sc.end(), scores);
  return kept;
}

int ShapeTestScore(const NarrowFeatures& f, char letter, int score, int w, int h, int L) {
  const bool weak = score > 60;
  const int rowsMulti = Sum(f.rowStrokeHist, 2, 16);
  const int colsTriple = Sum(f.colStrokeHist, 3, 16);
  const int colsQuad = Sum(f.colStrokeHist, 4, 16);
  const int leftNear = f.leftHist[0] + f.leftHist[1];
  // Above 60 only a few punctuation marks can be lifted back under the limit; other letters keep
  // their score and skip the tests below.
  if (weak) {
    if ((letter == ':' || letter == ';') && Sum(f.colStrokeHist, 4, 6) <= 1 &&
        f.rowStrokeHist[0] > 7 && f.colStrokeHist[3] < 2)
      return kLift;
    if (letter == '/' && score <= 90 && f.rowStrokeHist[0] + f.rowStrokeHist[1] >= 31 &&
        f.maxLeftCount <= 17)
      return kLift;
    if ((letter == '`' || letter == '\'') && f.rowStrokeHist[0] > 12 && colsTriple == 0 &&
        rowsMulti <= 4)
      return letter == '`' ? 59 : kLift;
    return score;
  }
  if (letter == '0' || letter == 'a' || letter == 'o') {
    if (Sum(f.colStrokeHist, 4, 5) > 0 || f.rowStrokeHist[2] + f.rowStrokeHist[3] < 5 ||
        f.colStrokeHist[2] + f.colStrokeHist[3] <= 6)
      return kReject;
  }
  if ((letter == '0' || letter == 'O' || letter == 'o') && f.rowStrokeHist[1] > 17) return kReject;
  if (letter == 'z' && leftNear > 17) return kReject;
  if (letter == '2') {
    if (leftNear > 19) return kReject;
    // A very tall 2 is penalised but not rejected: 48 becomes 58 and still passes, while 55
    // becomes 65 and fails.
    if (h > 3 * w) score += 10;
  }
  if (ClosedWhereOpen(f, letter)) return kReject;
  // Small letters as tall as the line are parts of hanzi.
  if (L > 0) {
    // At L = 40 the first group is rejected from a height of 29, the second from 33 and the third
    // from 36.
    if (std::strchr("acemnorsuvwxz;", letter) && 7 * h > 5 * L) return kReject;
    if (std::strchr("gpqy", letter) && 5 * h > 4 * L) return kReject;
    if (std::strchr("bdfhkt%", letter) && 8 * h > 7 * L) return kReject;
  }
  // Letters without an entry have no stroke limits and keep their score.
  if (const StrokeLimits* l = LimitsOf(letter)) {
    if (Outside(rowsMulti, l->minRowsMulti, l->maxRowsMulti) ||
        Outside(colsTriple, l->minColsTriple, l->maxColsTriple) ||
        Outside(colsQuad, -1, l->maxColsQuad))
      return kReject;
  }
  return score;
}

int DecideNarrowLetter(NarrowFeatures& f, const int* templateScores, int w, int h, int top,
                       int bottom, int L) {
  int indices[kNarrowTemplateCount], scores[kNarrowTemplateCount];
  int n = 0;
  for (int t = 0; t < kNarrowTemplateCount; ++t) {
    // Skipping two templates shifts the candidates, so indices maps each one back to its template.
    if (t == 41 || t == 42) continue;
    indices[n] = t;
    scores[n] = templateScores[t];
    // A near miss for 9 is lowered to 50 here, which spares it the early return for weak scores
    // and puts it through the full shape tests.
    if (kNarrowTemplateLetters[t] == '9' && scores[n] >= 61 && scores[n] <= 65) scores[n] = 50;
    ++n;
  }
  int winner = 0;
  for (int i = 1; i < n; ++i)
    if (scores[i] < scores[winner]) winner = i;
  const char provisional = kNarrowTemplateLetters[indices[winner]];
  if ((provisional == '[' || provisional == ']') && w < 6) return 0;
  // Checked on the raw distances, before the shape tests run; the best of them must be under 100.
  if (scores[winner] >= 100) return 0;
  const int kept = SortTopTen(indices, scores, n);
  for (int i = 0; i < kept; ++i)
    scores[i] = ShapeTestScore(f, kNarrowTemplateLetters[indices[i]], scores[i], w, h, L);
  // The tests change the scores, so the ten candidates are ordered again before the first one is
  // judged.
  SortTopTen(indices, scores, kept);
  if (scores[0] > 60) return 0;
  const char c = kNarrowTemplateLetters[indices[0]];
  // The last checks use the size and position in the line, which scaling to 32 x 32 removed.
  switch (c) {
    case ')':
    case '[': return 2 * h >= L ? c : 0;
    // At L = 40 a comma may be at most 20 high and must start at row 20 or lower.
    case ',': return 2 * h <= L && 2 * top >= L ? c : 0;
    case '3': return h < 4 * w && w > 9 ? c : 0;
    // A 9 shorter than half the line is returned as a comma.
    case '9': return 2 * h < L ? ',' : '9';
    case ':': return 3 * h > 2 * L ? 0 : ':';
    case 'J': return 2 * w >= L ? c : 0;
    case 'd': return 2 * h > L ? c : 0;
    case 'i': return 3 * h <= 2 * L ? c : 0;
    case 'j':
    // These two letters are refused even as the best match.
    case 'p': return 0;
    case 'n': return 4 * bottom > 3 * L ? c : 0;
    case 'o': return 3 * w < h ? 0 : c;
    case 'r':
    case 's': return 2 * h > 5 * w ? 0 : c;
    case 'z': return h > 4 * w ? 0 : c;
    default: return c;
  }
}

int MatchNarrowTemplates(NarrowFeatures& f, int w, int h, int top, int bottom, int L) {
  ContourProfiles32(f);
  StrokeCounts32(f);
  int scores[kNarrowTemplateCount];
  for (int t = 0; t < kNarrowTemplateCount; ++t) scores[t] = TemplateScore(f, kNarrowTemplates[t]);
  return DecideNarrowLetter(f, scores, w, h, top, bottom, L);
}

int ClassifyNarrowRun(SegmentWorkspace& ws, int run) {
  const RunEntry& r = ws.runs[run];
  const TrimmedRows rows = TrimPieceRows(ws, r.start, r.end, r.top, r.bottom);
  // A negative bottom is taken to mean that the run has no rows left.
  if (rows.bottom < 0) return 0;
  const int h = rows.bottom - rows.top + 1, w = r.end - r.start + 1;
  if (h <= 2 || w > 128 || h > 128) return 0;
  NarrowFeatures& f = ws.narrow;
  for (int y = 0; y < 32; ++y) {
    // Takes the nearest source row: a height of 8 repeats each row four times, and y = 31 still
    // lands inside since 31 * h / 32 is below h.
    const uint8_t* row = ws.image.data() + size_t(rows.top + (y * h) / 32) * size_t(ws.stride);
    for (int k = 0; k < 32; ++k) f.image[y * 32 + k] = row[std::min<int>(r.end, r.start + (k * w) / 32)] != 0;
  }
  return MatchNarrowTemplates(f, w, h, rows.top, rows.bottom, ws.est.lineHeightL);
}

}  // namespace idscanx
