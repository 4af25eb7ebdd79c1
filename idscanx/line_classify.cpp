#include "line_classify.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "class_codes.h"
#include "classifier.h"
#include "dotted_lookalikes.h"
#include "engine_state.h"
#include "glyph_features.h"
#include "glyph_rules.h"

namespace idscanx {
namespace {

uint16_t CodeOf(int cls) { return Engine().model.CodeOf(cls); }

bool IsAddressClass(int x) {
  static constexpr int kAddress[] = {2444, 2491, 2249, 1714, 1275, 976, 1696, 1369, 711, 856, 17, 579};
  return std::find(std::begin(kAddress), std::end(kAddress), x) != std::end(kAddress);
}
bool IsRoundCode(uint16_t code) { return code == 48 || code == 81 || code == 97 || code == 111; }
bool IsDigitClass(int x) { return x >= kFirstDigit && x <= kFirstDigit + 9; }
// 「 」 『 』
bool IsCornerBracket(int x) {
  static const int open = ClassOfUnit(u'\u300C'), close = ClassOfUnit(u'\u300D');
  return x == open || x == close || x == kCornerOpen || x == kCornerClose;
}

int ValidCount(const CharRecord& r) {
  int n = 0;
  while (n < 10 && r.codes[n] != kNoClass) ++n;
  return n;
}

// Pair test of records a then b, giving each matching candidate its bonus once.
bool TestPair(CharRecord& a, CharRecord& b, std::array<bool, 10>& bonusA, std::array<bool, 10>& bonusB) {
  const ModelSections& m = Engine().model;
  bool matched = false;
  const int na = ValidCount(a), nb = ValidCount(b);
  for (int i = 0; i < na; ++i) {
    const uint16_t start = m.pairStart[CodeOf(a.codes[i]) & 0x7FFF];
    if (start == 0) continue;
    for (size_t k = start; k < m.successors.size() && m.successors[k] != 0; ++k) {
      const auto want = uint16_t(m.successors[k]);
      for (int j = 0; j < nb; ++j) {
        if (CodeOf(b.codes[j]) != want) continue;
        auto bonus = [](uint16_t& d, bool& flag) {
          if (flag) return;
          flag = true;
          d = d < 9 ? 0 : uint16_t(d - 9);
        };
        bonus(a.distances[i], bonusA[size_t(i)]);
        bonus(b.distances[j], bonusB[size_t(j)]);
        matched = true;
        break;
      }
    }
  }
  return matched;
}

bool PairHolds(int prev, int x, int next) { return MayFollow(prev, x) || MayFollow(x, next); }

// Of a record's `n` candidates, those from the first more than 20 behind
// the best on are dropped.
void DropFarCandidates(CharRecord& r, int n) {
  for (int k = 1; k < n; ++k)
    if (r.distances[k] > r.distances[0] + 20) {
      for (int j = k; j < kMaxCandidates; ++j) r.codes[j] = kNoClass;
      break;
    }
}

// Record r takes the box x0..x1, y0..y1 and the block's `n` candidates
// (classes, then distances from slot 20), far ones dropped.
void TakeReading(CharRecord& r, int x0, int x1, int y0, int y1, const uint16_t* block, int n) {
  r.left = uint16_t(x0), r.width = uint16_t(x1 - x0 + 1);
  r.top = uint16_t(y0), r.height = uint16_t(y1 - y0 + 1);
  for (int q = 0; q < kMaxCandidates; ++q) {
    r.codes[q] = q < n ? block[q] : kNoClass;
    r.distances[q] = q < n ? block[20 + q] : 0;
  }
  DropFarCandidates(r, n);
}

// The classifier's candidates for columns x0..x1, rows y0..y1 of the line
// (the 30-value block: classes, then distances from slot 20); their count.
// Given the line's record, the piece is placed by the line's rows and
// typical height and read among the narrow prototypes (digits, letters and
// marks).
int ClassifyUnion(const uint8_t* image, int stride, int x0, int x1, int y0, int y1, uint16_t* block,
                  const CharRecord* line = nullptr, int T = 0) {
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w < 1 || h < 1 || w > 256 || h > 256) return 0;
  std::vector<uint8_t> glyph(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      glyph[size_t(y * w + x)] = image[size_t(y0 + y) * size_t(stride) + size_t(x0 + x)] != 0;
  std::fill(block, block + 30, uint16_t(0));
  block[0] = block[2] = uint16_t(y0);
  block[1] = block[3] = uint16_t(y1);
  if (!line) return ClassifySingleBox(w, block, h, glyph.data());
  block[0] = line->lineTop;
  block[1] = uint16_t(line->lineTop + line->lineHeight - 1);
  block[4] = uint16_t(T);
  CleanGlyph(glyph.data(), w, h);
  return ClassifyNarrowGlyph(glyph.data(), w, h, block, block + 20);
}

// Whether record k reads as an address unit: 号 楼 室 房 栋 幢 层, or 单 before 元.
bool IsUnitAt(const CharRecord* rec, int count, int k) {
  if (k >= count) return false;
  for (const char16_t* p = u"\u53F7\u697C\u5BA4\u623F\u680B\u5E62\u5C42"; *p; ++p)
    if (rec[k].codes[0] == ClassOfUnit(*p)) return true;
  return rec[k].codes[0] == ClassOfUnit(u'\u5355') && k + 1 < count &&
         rec[k + 1].codes[0] == ClassOfUnit(u'\u5143');
}

// A digit, or the l or I the context rules read as 1 beside digits.
bool DigitLike(int x) { return IsDigitClass(x) || x == ClassOf('l') || x == ClassOf('I'); }

// Whether records first..last stand beside a digit run: a digit (as
// `digit` tells) before or after them, or an address unit after them.
bool BesideDigits(const CharRecord* rec, int count, int first, int last, bool (*digit)(int) = DigitLike) {
  return (first > 0 && digit(rec[first - 1].codes[0])) ||
         (last + 1 < count && (digit(rec[last + 1].codes[0]) || IsUnitAt(rec, count, last + 1)));
}

// Split cells: two or three records that together fill one character cell
// (at most 11/10 of it wide, each part at most 3/4 of it) are one hanzi when
// their union reads as one at a distance of 65 or less and no worse than its
// worst-read part: the halves of a Kai 肥, 刘 or 都 and the three strokes of
// 圳's 川 that the cascade took apart. A part read as a digit beside a digit
// run joins only beside a part no class fits (over 100), so digit runs stay
// apart; away from one it joins as any part does (a 氵 read as 7). The
// limits were chosen on training faces left out of a model (45 to 90 read
// them within a few characters, 10/10 of a cell lost some; 100 and 120 for
// the unread part alike, no digit part at all lost 花 and 喻). A part read
// as a comma or full stop yet three quarters of the characters' height high
// is no mark (a Kai 氵 beside 可): it counts as unread, and the union may
// read as far as 90.
constexpr int kJoinedCellLimit = 65;
constexpr int kUnreadPart = 100;
constexpr int kBesideFalseMarkLimit = 90;
// A union that reads as one hanzi far ahead of every other class (a
// condensed 小 whose hook and dots stand apart) joins up to the unread
// part's limit whatever its parts read.
constexpr int kClearLead = 40;

bool IsLowMarkClass(int x) {
  for (const char16_t* p = u".,\u3002\uFF0C\u3001\uFF0E"; *p; ++p)
    if (x == ClassOfUnit(*p)) return true;
  return false;
}

int JoinSplitCells(CharRecord* rec, int count, const uint8_t* image, int stride, int T, int W) {
  const int cell = std::max(T, W);
  if (cell <= 0) return count;
  for (int i = 0; i + 1 < count; ++i) {
    for (int k = std::min(2, count - 1 - i); k >= 1; --k) {
      const int x0 = rec[i].left, x1 = rec[i + k].left + rec[i + k].width - 1;
      if (10 * (x1 - x0 + 1) > 11 * cell) continue;
      int y0 = rec[i].top, y1 = rec[i].top + rec[i].height - 1, worst = 0;
      bool parts = true, digit = false, falseMark = false;
      for (int j = i; j <= i + k; ++j) {
        const CharRecord& r = rec[j];
        digit |= IsDigitClass(r.codes[0]);
        if (r.codes[0] == kNoClass || 4 * r.width > 3 * cell) parts = false;
        y0 = std::min<int>(y0, r.top);
        y1 = std::max<int>(y1, r.top + r.height - 1);
        if (IsLowMarkClass(r.codes[0]) && 4 * r.height >= 3 * T)
          falseMark = true, worst = 0xFFFF;
        else
          worst = std::max<int>(worst, r.distances[0]);
      }
      if (digit && worst <= kUnreadPart && BesideDigits(rec, count, i, i + k)) continue;
      if (!parts || 3 * (y1 - y0 + 1) < 2 * T) continue;
      uint16_t block[30];
      const int n = ClassifyUnion(image, stride, x0, x1, y0, y1, block);
      const int limit = falseMark ? kBesideFalseMarkLimit : kJoinedCellLimit;
      const bool clear = n > 1 && block[20] <= kUnreadPart && block[21] >= block[20] + kClearLead;
      if (n <= 0 || block[0] >= kFirstSymbol || ((block[20] > limit || block[20] > worst) && !clear)) continue;
      TakeReading(rec[i], x0, x1, y0, y1, block, n);
      std::copy(rec + i + k + 1, rec + count, rec + i + 1);
      count -= k;
      break;
    }
  }
  return count;
}

// Beside a digit, before an address unit, or after one (a number that runs
// on to the next line: 28栋 at a line's end before 1133室).
bool NearDigitRun(const CharRecord* rec, int count, int i) {
  const bool afterUnit = (i >= 1 && IsUnitAt(rec, count, i - 1)) ||
                         (i >= 2 && IsUnitAt(rec, count, i - 2) && rec[i - 1].codes[0] == ClassOfUnit(u'\u5143'));
  return (i > 0 && DigitLike(rec[i - 1].codes[0])) || (i + 1 < count && DigitLike(rec[i + 1].codes[0])) ||
         IsUnitAt(rec, count, i + 1) || afterUnit;
}

// A record read as a mark or letter but no digit, near a digit run.
bool InDigitRun(const CharRecord* rec, int count, int i) {
  const int x = rec[i].codes[0];
  return x != kNoClass && x >= kFirstSymbol && !DigitLike(x) && NearDigitRun(rec, count, i);
}

constexpr int kPartDigitSlack = 10;

// A mark the digit runs read as a digit by its shape alone: O o Q ○ 〇, l I
// i | !, Z z, S s, b G, B, g q.
bool ShapeOfDigit(int x) {
  for (const char16_t* p = u"OoQ\u25CB\u3007lIi|!ZzSsbGBgq"; *p; ++p)
    if (x == ClassOfUnit(*p)) return true;
  return false;
}

// Whether a reading (the 30-value block, `n` candidates) is a digit's: a
// digit at most 10 behind the best (a serif 1 read just behind l) leads, at
// the best's distance so that later re-sorts keep it first; an l or I leads
// as it is.
bool LeadDigit(uint16_t* block, int n) {
  int digit = 0;
  while (digit < n && !IsDigitClass(block[digit])) ++digit;
  if (n > 0 && (ClassOf('l') == block[0] || ClassOf('I') == block[0])) digit = 0;
  if (digit == n || block[20 + digit] > block[20] + kPartDigitSlack) return false;
  block[20 + digit] = block[20];
  std::rotate(block, block + digit, block + digit + 1);
  std::rotate(block + 20, block + 20 + digit, block + 21 + digit);
  return true;
}

// Whether column x of the record holds ink in its bottom quarter alone (a
// serif's foot), none above: the bar of an H or the arch of an n is kept.
bool InkOnlyLow(const uint8_t* image, int stride, const CharRecord& r, int x) {
  for (int y = 0; 4 * y < 3 * r.height; ++y)
    if (image[size_t(r.top + y) * size_t(stride) + size_t(r.left + x)]) return false;
  return true;
}

// Strokes of one record in a digit run: a record read as no digit and no
// hanzi in a Chinese line, in a digit run (above), whose columns fall into
// two or three tall parts apart (blank, or a foot's ink alone between them)
// reads as its parts when each reads, among the narrow prototypes, as a
// digit or as the l or I read as 1 beside digits: the strokes of an 11 or
// 111 the cascade kept as one n, H, m or double bar. A record of one part
// read as a mark the digit runs would take for a digit by its shape (a z,
// an O), or as a hanzi read poorly (past the joined cell's limit) and no
// wider than two thirds of a cell, reads as the digit the narrow prototypes
// find in it: a 7 read as z does not become 2, nor a footed 1 read as 工 or
// 土 stay a hanzi. `capacity` records fit.
int SplitStrokeDigits(CharRecord* rec, int count, int capacity, const uint8_t* image, int stride, int T, int W) {
  if (std::none_of(rec, rec + count, [](const CharRecord& r) { return r.codes[0] < kFirstSymbol; }))
    return count;
  for (int i = 0; i < count; ++i) {
    const CharRecord r = rec[i];
    const int w = r.width, h = r.height;
    const bool poorHanzi = r.codes[0] < kFirstSymbol && r.distances[0] > kJoinedCellLimit &&
                           3 * w <= 2 * std::max(T, W) && NearDigitRun(rec, count, i);
    if (!InDigitRun(rec, count, i) && !poorHanzi) continue;
    if (w < 5 || 4 * h < 3 * T) continue;
    // Strokes: runs of columns holding more than a serif's ink. The parts
    // are cut at the emptiest column between two strokes where that column
    // is blank above a foot; strokes joined higher up (a 1's flag) stay one.
    const int low = std::max(1, h / 6);
    std::vector<int> ink(size_t(w), 0);
    std::vector<std::pair<int, int>> strokes;
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y)
        ink[size_t(x)] += image[size_t(r.top + y) * size_t(stride) + size_t(r.left + x)] != 0;
      if (ink[size_t(x)] <= low) continue;
      if (!strokes.empty() && strokes.back().second == x - 1)
        strokes.back().second = x;
      else
        strokes.emplace_back(x, x);
    }
    std::vector<std::pair<int, int>> parts;
    int from = 0;
    for (size_t k = 0; k + 1 < strokes.size(); ++k) {
      const auto gap = std::min_element(ink.begin() + strokes[k].second + 1, ink.begin() + strokes[k + 1].first);
      const int cut = int(gap - ink.begin());
      if (!InkOnlyLow(image, stride, r, cut)) continue;
      parts.emplace_back(from, cut - 1);
      from = cut + 1;
    }
    parts.emplace_back(from, w - 1);
    if (parts.size() > 3 || count + int(parts.size()) - 1 > capacity) continue;
    if (parts.size() == 1 ? !ShapeOfDigit(r.codes[0]) && !poorHanzi : !InDigitRun(rec, count, i)) continue;
    std::vector<CharRecord> read;
    for (auto [a, b] : parts) {
      while (a < b && ink[size_t(a)] == 0) ++a;
      while (b > a && ink[size_t(b)] == 0) --b;
      const int x0 = r.left + a, x1 = r.left + b;
      int y0 = r.top + h, y1 = r.top - 1;
      for (int y = r.top; y < r.top + h; ++y)
        for (int x = x0; x <= x1; ++x)
          if (image[size_t(y) * size_t(stride) + size_t(x)]) y0 = std::min(y0, y), y1 = std::max(y1, y);
      if (4 * (y1 - y0 + 1) < 3 * h) break;
      uint16_t block[30];
      const int n = ClassifyUnion(image, stride, x0, x1, y0, y1, block, &r, T);
      if (!LeadDigit(block, n)) break;
      CharRecord p = r;
      TakeReading(p, x0, x1, y0, y1, block, n);
      read.push_back(p);
    }
    if (read.size() != parts.size()) continue;
    std::copy_backward(rec + i + 1, rec + count, rec + count + int(read.size()) - 1);
    std::copy(read.begin(), read.end(), rec + i);
    count += int(read.size()) - 1;
    i += int(read.size()) - 1;
  }
  return count;
}

// A digit, or a mark the digit runs read as one (an O beside the halves of
// a 0 before it is read 0 there).
bool DigitOrShape(int x) { return DigitLike(x) || ShapeOfDigit(x); }

// The height of the digit beside records first..last (the one before them,
// else after), else the characters' typical height `T`: a Song's digits
// stand well below its hanzi.
int DigitHeightBeside(const CharRecord* rec, int count, int first, int last, int T) {
  if (first > 0 && DigitOrShape(rec[first - 1].codes[0])) return rec[first - 1].height;
  if (last + 1 < count && DigitOrShape(rec[last + 1].codes[0])) return rec[last + 1].height;
  return T;
}

// Halves of a digit: two records read as marks (brackets, quotes) beside a
// digit run that together are no wider than three quarters of a cell and
// three quarters as high as the digit beside them (else the characters)
// read as one when their union reads as a digit among the narrow
// prototypes: a photographed Song 0 the cascade cut into "(" and ")". Pairs
// are taken from the line's end, so that a digit joined makes the pair
// before it stand beside digits (a thin 3 and 0 both cut apart).
int JoinDigitHalves(CharRecord* rec, int count, const uint8_t* image, int stride, int T, int W) {
  const int cell = std::max(T, W);
  auto mark = [](const CharRecord& r) {
    return r.codes[0] != kNoClass && r.codes[0] >= kFirstSymbol && !DigitLike(r.codes[0]);
  };
  for (int i = count - 2; i >= 0; --i) {
    const CharRecord &a = rec[i], &b = rec[i + 1];
    if (!mark(a) || !mark(b) || !BesideDigits(rec, count, i, i + 1, DigitOrShape)) continue;
    const int x0 = std::min<int>(a.left, b.left), x1 = std::max(a.left + a.width, b.left + b.width) - 1;
    const int y0 = std::min<int>(a.top, b.top), y1 = std::max(a.top + a.height, b.top + b.height) - 1;
    const int high = std::min(T, DigitHeightBeside(rec, count, i, i + 1, T));
    if (4 * (x1 - x0 + 1) > 3 * cell || 4 * (y1 - y0 + 1) < 3 * high) continue;
    uint16_t block[30];
    const int n = ClassifyUnion(image, stride, x0, x1, y0, y1, block, &a, T);
    if (n <= 0 || !LeadDigit(block, n) || !IsDigitClass(block[0])) continue;
    TakeReading(rec[i], x0, x1, y0, y1, block, n);
    std::copy(rec + i + 2, rec + count, rec + i + 1);
    --count;
  }
  return count;
}

// Digits standing too tall: a record read as a digit in a line with hanzi,
// as high as the characters and at least 5/4 as high as the digit beside
// it, is read again as a whole glyph and takes the reading when a hanzi
// leads it within the unread part's limit: a photographed Song 号 whose
// box the blur took, read as the 2 or 0 its lower strokes look like.
void ReadTallDigitsAsHanzi(CharRecord* rec, int count, const uint8_t* image, int stride, int T) {
  if (std::none_of(rec, rec + count, [](const CharRecord& r) { return r.codes[0] < kFirstSymbol; })) return;
  for (int i = 0; i < count; ++i) {
    CharRecord& r = rec[i];
    if (!IsDigitClass(r.codes[0]) || 10 * r.height < 9 * T) continue;
    const int beside = DigitHeightBeside(rec, count, i, i, 0);
    if (beside == 0 || 4 * r.height < 5 * beside) continue;
    uint16_t block[30];
    const int n = ClassifyUnion(image, stride, r.left, r.left + r.width - 1, r.top, r.top + r.height - 1, block);
    if (n <= 0 || block[0] >= kFirstSymbol || block[20] > kUnreadPart) continue;
    TakeReading(r, r.left, r.left + r.width - 1, r.top, r.top + r.height - 1, block, n);
  }
}

// Rare characters drawn as a common one with a stroke more, which no name,
// address or authority holds, read as the common one, in the earlier of the
// two slots where the record holds both: 巿 (fu), the 市 of most faces but
// for a stroke through its top, and the radical 疒, a 广 with two ticks down
// its left, which stands alone in no text.
void FoldRareLookAlikes(CharRecord& r) {
  static const std::array<std::pair<int, int>, 2> kFolds = {
      {{kHanziFu, kHanziShi}, {ClassOfUnit(u'\u7592'), ClassOfUnit(u'\u5E7F')}}};
  for (const auto& [rare, common] : kFolds) {
    const int n = ValidCount(r);
    const int at = int(std::find(r.codes, r.codes + n, rare) - r.codes);
    if (at == n) continue;
    const int other = int(std::find(r.codes, r.codes + n, common) - r.codes);
    if (other == n) {
      r.codes[at] = uint16_t(common);
      continue;
    }
    const int later = std::max(at, other);
    r.codes[std::min(at, other)] = uint16_t(common);
    std::copy(r.codes + later + 1, r.codes + kMaxCandidates, r.codes + later);
    std::copy(r.distances + later + 1, r.distances + kMaxCandidates, r.distances + later);
    r.codes[kMaxCandidates - 1] = kNoClass;
  }
}

}  // namespace

bool MayFollow(int a, int b) {
  const ModelSections& m = Engine().model;
  if (m.pairStart.empty() || a == kNoClass || b == kNoClass) return false;
  const uint16_t start = m.pairStart[CodeOf(a) & 0x7FFF];
  if (start == 0) return false;
  const uint16_t want = CodeOf(b);
  for (size_t k = start; k < m.successors.size() && m.successors[k] != 0; ++k)
    if (uint16_t(m.successors[k]) == want) return true;
  return false;
}

LineMetrics MeasureLineMetrics(const CharRecord* r, int count) {
  LineMetrics out;
  if (count <= 0) return out;
  const int L = r[0].lineHeight;
  long sumH = 0, sumW = 0, n = 0;
  int maxH = 0, maxW = 0;
  for (int i = 0; i < count; ++i) {
    maxH = std::max<int>(maxH, r[i].height);
    maxW = std::max<int>(maxW, r[i].width);
    if (count < 3 || r[i].height > L / 3) sumH += r[i].height, sumW += r[i].width, ++n;
  }
  const int c = n ? int((sumH + n - 1) / n) : 0;
  const int b = n ? int((sumW + n - 1) / n) : 0;

  long sum = c, num = 1;
  for (int i = 0; i < count; ++i)
    if (r[i].height >= (2 * c) / 3 && r[i].height <= L) sum += r[i].height, ++num;
  int T = std::min<int>(int(sum / num), maxH);
  T = T * 11 / 12;

  int m = std::max((2 * b) / 3, maxW);
  const int slack = (c + 3) / 4;
  long wsum = 0, wn = 0;
  for (int i = 0; i < count; ++i)
    if (std::abs(int(r[i].width) - int(r[i].height)) <= slack && r[i].width >= c - slack)
      wsum += r[i].width, ++wn;
  int W = wn >= 5 ? int((wsum - m + b) / (wn - 1)) : m;
  if (W >= 200 || W <= 10) W = T;
  out.typicalHeight = T;
  out.typicalWidth = W;
  return out;
}

uint16_t ApplyLetterCase(uint16_t x, int height, int width, int T) {
  if (x < kFirstSymbol || x == kNoClass) return x;
  const int t = (2 * T) / 3;
  const bool small = height <= t;
  auto pair = [&](char upper) -> int {
    const uint16_t U = ClassOf(upper), l = ClassOf(char(upper + 32));
    return x == U || x == l ? (small ? l : U) : -1;
  };
  if (x == ClassOf('O') || x == ClassOf('o'))
    return ((height > t || width > t) && height > width) ? ClassOf('O') : ClassOf('o');
  for (char u : {'C', 'S', 'U', 'V', 'W', 'X', 'Z'}) {
    const int v = pair(u);
    if (v >= 0) return uint16_t(v);
  }
  return x;
}

int ClassifyLineRecords(CharRecord* records, const uint8_t* image, int stride, int count, int mode, int capacity) {
  if (count <= 0 || records == nullptr) return -1;
  bool anyH = false, anyW = false;
  for (int i = 0; i < count; ++i) anyH |= records[i].height != 0, anyW |= records[i].width != 0;
  if (!anyH || !anyW) return -1;
  if (mode < 0 || mode > 4) mode = 0;  // other modes read as general text

  const LineMetrics metrics = MeasureLineMetrics(records, count);
  const int T = metrics.typicalHeight;
  const int W = metrics.typicalWidth;
  thread_local std::vector<uint8_t> crop;
  for (int i = 0; i < count; ++i) {
    CharRecord& r = records[i];
    r.height = std::min<uint16_t>(r.height, 256);
    r.width = std::min<uint16_t>(r.width, 256);
  }
  for (int i = 0; i < count; ++i) {
    CharRecord& r = records[i];
    const int w = r.width, h = r.height;
    if (w == 0 || h == 0) continue;
    const bool narrow = (h >= (5 * w) / 2 && w <= 20) || (h >= 2 * w - 2 && w <= 20 && w < W / 2) ||
                        (w < 8 && h < 8) || (1.15 * h < T / 2 && h < 16);
    if (mode == 0) {
      const bool unclassified = r.codes[0] == kNoClass;
      if (!unclassified && !narrow) continue;
      if (!unclassified && CodeOf(r.codes[0]) < 128) continue;
    }
    crop.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = image + size_t(r.top + y) * size_t(stride) + r.left;
      for (int x = 0; x < w; ++x) crop[size_t(y * w + x)] = src[x] != 0;
    }
    uint16_t area[10] = {r.lineTop, uint16_t(r.lineTop + r.lineHeight - 1), r.top,
                         uint16_t(r.top + h - 1), uint16_t(T)};
    uint16_t dist[10] = {};
    int n = 0;
    if (mode == 0) {
      CleanGlyph(crop.data(), w, h);
      n = (narrow || h >= 4 * w) ? ClassifyNarrowGlyph(crop.data(), w, h, area, dist)
                                 : ClassifyGeneralGlyph(crop.data(), w, h, area, dist);
    } else if (mode != 2 && 2 * h < r.lineHeight) {
      area[0] = w > 2 * h + 2 ? kDash : kDot;
      dist[0] = 1;
      n = 1;
    } else {
      const ProtoList lists[] = {ProtoList::Field1, ProtoList::Field2, ProtoList::Field3,
                                 ProtoList::Field4};
      n = ClassifyListedGlyph(crop.data(), w, h, ListOf(lists[mode - 1]), area, dist);
    }
    // Slots past the count carry no candidate.
    for (int k = n; k < 10; ++k) area[k] = kNoClass, dist[k] = 0;
    std::memcpy(r.codes, area, sizeof area);
    std::memcpy(r.distances, dist, sizeof dist);
    DropFarCandidates(r, n);
  }
  if (mode != 0) return count;
  count = JoinSplitCells(records, count, image, stride, T, W);
  count = JoinDigitHalves(records, count, image, stride, T, W);
  ReadTallDigitsAsHanzi(records, count, image, stride, T);
  count = SplitStrokeDigits(records, count, std::max(capacity, count), image, stride, T, W);
  ReadDottedLookAlikes(records, count, image, stride);
  if (count < 128) RunPairPass(records, count);
  ApplyContextRules(records, count, T);
  return count;
}

void RunPairPass(CharRecord* records, int count) {
  if (Engine().model.pairStart.empty()) return;
  std::vector<std::array<bool, 10>> flags(static_cast<size_t>(count), std::array<bool, 10>{});
  auto test = [&](int a, int b) {
    return TestPair(records[a], records[b], flags[size_t(a)], flags[size_t(b)]);
  };
  int s = 0;
  for (int i = 0; i < count; ++i) {
    if (s == 1) {
      s = test(i - 1, i) ? 0 : 2;
    } else if (s == 2) {
      if (i >= 1) s = test(i - 1, i) ? 0 : 2;
      if (i >= 2) s = test(i - 2, i - 1) ? 1 : 2;
    } else {
      s = 1;
    }
  }
  for (int i = 0; i < count; ++i) ResortCandidates(records[i].codes, records[i].distances);
}

void ApplyContextRules(CharRecord* rec, int count, int T) {
  for (int i = 0; i < count; ++i) {
    CharRecord& r = rec[i];
    FoldRareLookAlikes(r);
    const CharRecord* prev = i > 0 ? &rec[i - 1] : nullptr;
    const CharRecord* next = i + 1 < count ? &rec[i + 1] : nullptr;
    const bool last = next == nullptr;
    const int h = r.height, w = r.width, top = r.top, bottom = r.top + r.height - 1;
    bool mark = false;
    for (int k = 0; k < 10 && r.codes[k] != kNoClass; ++k) {
      uint16_t& x = r.codes[k];
      int d = r.distances[k];
      if (x == kNotEqual) x = kHanziZi;
      x = ApplyLetterCase(x, h, w, T);
      if (x == kIdeoFullStop && h >= (3 * T) / 4) d += 20, mark = true;
      // The bonus re-sorts a record it gave to a later candidate, so that a
      // 市 read just behind the rare 巿 wins (on training faces left out of
      // a model this mended every such 市 and changed nothing else).
      if (IsAddressClass(x)) d = d <= 20 ? 0 : d - 20, mark = mark || k > 0;
      if (x >= kLevelTwoFirst && x <= 6720) d += 5, mark = true;
      if ((x == kApostrophe || x == kLeftSingleQuote || x == kRightSingleQuote) &&
          (last || top > next->top + 4) && !(prev && top <= prev->top + 4))
        d += 50, mark = true;
      if (IsRoundCode(CodeOf(x))) {
        if (prev && next && prev->codes[0] < kFirstSymbol && next->codes[0] < kFirstSymbol &&
            2 * h < T)
          d += 20, mark = true;
        if (last && prev && prev->codes[0] < kFirstSymbol && 3 * h < T) d += 20, mark = true;
      }
      if ((x == kLenticularClose || x == kCornerClose) && h <= (11 * w) / 10) d += 20, mark = true;
      // A corner bracket two thirds as wide as the characters are high is a
      // hanzi drawn like it (a condensed 厂 read 「).
      if (IsCornerBracket(x) && 3 * w >= 2 * T) d += 20, mark = true;
      if (x == kBraceClose && h <= 3 * w) d += 14, mark = true;
      r.distances[k] = uint16_t(std::min(d, 0xFFFF));
    }

    uint16_t& first = r.codes[0];
    if (first == kDeLookalike1 || first == kDeLookalike2) {
      first = kHanziDe;
      mark = false;
    }
    if (first == kHanziYue &&
        (h >= (12 * w) / 10 || (prev && CodeOf(prev->codes[0]) >= 48 && CodeOf(prev->codes[0]) <= 57 && h >= w)))
      first = kHanziRi;
    if ((first == ClassOf('l') || first == ClassOf('I')) &&
        ((prev && next && CodeOf(prev->codes[0]) >= 255 && CodeOf(next->codes[0]) >= 255) ||
         (prev && IsDigitClass(prev->codes[0])) || (next && IsDigitClass(next->codes[0]))))
      first = ClassOf('1');
    if (first != kNoClass && r.codes[1] != kNoClass && r.distances[0] == r.distances[1] && prev &&
        next) {
      const int p = prev->codes[0], q = next->codes[0];
      if (!PairHolds(p, first, q) && PairHolds(p, r.codes[1], q)) std::swap(r.codes[0], r.codes[1]);
    }
    // Conditions of a small round mark after hanzi, shared by rules n and o.
    const bool afterHanzi = prev && (h < 20 || 5 * h < 2 * T) && prev->codes[0] < kFirstSymbol &&
                            (last || next->codes[0] < kFirstSymbol);
    const bool lastAfterHanzi = last && prev && prev->codes[0] < kFirstSymbol && 5 * h < 2 * T;
    bool resort = mark;
    if (first != kNoClass && IsRoundCode(CodeOf(first))) {
      bool change = false;
      if (prev) {
        change = h < 22 && (bottom < prev->top + (3 * prev->height) / 4 ||
                            top > prev->top + (2 * prev->height) / 3);
        if (!change) change = afterHanzi;
      }
      if (!change) change = lastAfterHanzi;
      if (change) first = kIdeoFullStop, resort = false;
    } else if (first == kHanziKou && (afterHanzi || lastAfterHanzi)) {
      first = kIdeoFullStop;
      resort = false;
    }
    if (resort) ResortCandidates(r.codes, r.distances);
  }
}

}  // namespace idscanx
