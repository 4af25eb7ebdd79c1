// Latin runs inside CJK lines read with the English model (see LatinRuns.h).
#include "LatinRuns.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "win/strings.h"

namespace tesslines {
namespace {

enum class Kind { kOwn, kMark, kOther };

bool OneOf(const std::string& text, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* m) { return text == m; });
}

// Sentence marks stand in both scripts' text and do not start a run.
bool IsMark(const std::string& utf8) {
  return OneOf(utf8, {".", ",", "?", "!", ":", ";", "'", "\"", "(", ")", "‘", "’", "“", "”", "。", "、", "，",
                      "．", "？", "！", "：", "；", "（", "）", "…", "·"});
}

// Lower-case letters that stand on the x-height, with nothing above it.
bool IsXHeightLetter(const std::string& utf8) {
  return utf8.size() == 1 && std::strchr("acemnorsuvwxz", utf8[0]) != nullptr;
}

bool IsAscii(const std::string& utf8) {
  return utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) > 0x20 && static_cast<unsigned char>(utf8[0]) < 0x7F;
}
bool IsAsciiAlnum(const std::string& utf8) {
  return utf8.size() == 1 && std::isalnum(static_cast<unsigned char>(utf8[0])) != 0;
}
bool IsLower(const std::string& u) { return u.size() == 1 && std::islower(static_cast<unsigned char>(u[0])); }
bool IsUpper(const std::string& u) { return u.size() == 1 && std::isupper(static_cast<unsigned char>(u[0])); }
bool IsDigit(const std::string& u) { return u.size() == 1 && std::isdigit(static_cast<unsigned char>(u[0])); }

int Median(std::vector<int> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

const std::string& TextOf(const Symbol& s) { return s.choices.front().utf8; }

bool Overlap(const Symbol& a, const Symbol& b) { return a.right >= b.left && a.left <= b.right; }

// The ink of a line's band, column by column: how much, and where each
// column's ink starts and ends.
class LineInk {
 public:
  LineInk(const PixBits& bits, int left, int top, int right, int bottom)
      : left_(left), right_(right), count_(Columns(), 0), top_(Columns(), -1), bottom_(Columns(), -1) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (bits.Black(x, y)) {
          if (count_[x - left]++ == 0) top_[x - left] = y;
          bottom_[x - left] = y;
        }
  }
  int Left() const { return left_; }
  int Right() const { return right_; }
  bool Paper(int x) const { return x < left_ || x > right_ || count_[x - left_] == 0; }
  int Top(int x) const { return Paper(x) ? -1 : top_[x - left_]; }
  int Bottom(int x) const { return Paper(x) ? -1 : bottom_[x - left_]; }

  // The paper column nearest to `x` within `reach`, else `x`.
  int PaperNear(int x, int reach) const {
    for (int d = 0; d <= reach; ++d)
      for (int c : {x - d, x + d})
        if (c >= left_ && c <= right_ && count_[c - left_] == 0) return c;
    return std::clamp(x, left_, right_);
  }

  // Whether the ink of columns [from, to] stands on the x-height: three
  // quarters of them start a fifth of a character or more below `top`, and
  // their ink together is a third of a character high or more (no flat
  // stroke).
  bool OnXHeight(int from, int to, int top, int size) const {
    int columns = 0, low = 0, lowTop = 1 << 30, lowBottom = -1;
    for (int x = std::max(from, left_); x <= std::min(to, right_); ++x) {
      if (Paper(x)) continue;
      ++columns;
      if ((Top(x) - top) * 5 < size) continue;
      ++low;
      lowTop = std::min(lowTop, Top(x));
      lowBottom = std::max(lowBottom, Bottom(x));
    }
    return columns > 0 && low * 4 >= columns * 3 && (lowBottom - lowTop + 1) * 3 >= size;
  }

  // The topmost ink of columns [from, to]; -1 when there is none.
  int TopOf(int from, int to) const {
    int t = -1;
    for (int x = std::max(from, left_); x <= std::min(to, right_); ++x)
      if (!Paper(x) && (t < 0 || Top(x) < t)) t = Top(x);
    return t;
  }

 private:
  size_t Columns() const { return static_cast<size_t>(std::max(0, right_ - left_ + 1)); }
  int left_, right_;
  std::vector<int> count_, top_, bottom_;
};

// The ink inside a character's box: its extent, and how far the middle of
// its columns wanders up and down (a tilde waves, a dash does not).
struct BoxInk {
  int left = 0, top = 0, right = -1, bottom = -1;
  int wander = 0;
  bool Empty() const { return right < left; }
};

BoxInk InkOf(const Symbol& s, const PixBits& bits) {
  BoxInk out;
  out.left = s.right + 1;
  out.top = s.bottom + 1;
  int lo = 1 << 30, hi = -1;
  for (int x = s.left; x <= s.right; ++x) {
    int first = -1, last = -1;
    for (int y = s.top; y <= s.bottom; ++y)
      if (bits.Black(x, y)) {
        if (first < 0) first = y;
        last = y;
      }
    if (first < 0) continue;
    out.left = std::min(out.left, x);
    out.right = std::max(out.right, x);
    out.top = std::min(out.top, first);
    out.bottom = std::max(out.bottom, last);
    lo = std::min(lo, first + last);
    hi = std::max(hi, first + last);
  }
  if (hi >= 0) out.wander = (hi - lo) / 2;
  return out;
}

// Whether the tallest piece of ink in a character's box is one upright
// stroke, at least half a character high, with no other piece above or
// below it (the dots of i, j and !).
bool IsUprightStroke(const Symbol& s, const PixBits& bits, int size) {
  const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
  if (w <= 0 || h <= 0) return false;
  std::vector<int> label(static_cast<size_t>(w) * h, 0);
  struct Piece {
    int left, top, right, bottom;
  };
  std::vector<Piece> pieces;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (label[y * w + x] || !bits.Black(s.left + x, s.top + y)) continue;
      pieces.push_back({x, y, x, y});
      const int id = static_cast<int>(pieces.size());
      label[y * w + x] = id;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        Piece& p = pieces.back();
        p = {std::min(p.left, cx), std::min(p.top, cy), std::max(p.right, cx), std::max(p.bottom, cy)};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[ny * w + nx]) continue;
            if (!bits.Black(s.left + nx, s.top + ny)) continue;
            label[ny * w + nx] = id;
            stack.emplace_back(nx, ny);
          }
      }
    }
  if (pieces.empty()) return false;
  const auto tallest = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.bottom - a.top < b.bottom - b.top;
  });
  const int pw = tallest->right - tallest->left + 1, ph = tallest->bottom - tallest->top + 1;
  if (pw * 6 > size || ph * 2 < size) return false;
  return std::none_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
    return &p != &*tallest && p.right >= tallest->left - 1 && p.left <= tallest->right + 1;
  });
}

// The marks of paths and options (/ . - _ ~ :) that the CJK model read
// where the English one has nothing but a letter's loose box: the mark's
// ink is apart from the letter's own (paper between).
void KeepOwnMarks(std::vector<Symbol>& read, std::vector<Symbol>::const_iterator from,
                  std::vector<Symbol>::const_iterator to, const LineInk& ink) {
  for (auto k = from; k != to; ++k) {
    if (!OneOf(TextOf(*k), {"/", ".", "-", "_", "~", ":"})) continue;
    bool free = true;
    for (Symbol& e : read) {
      if (!Overlap(e, *k)) continue;
      // Paper between the mark and the rest of the letter's box: the box is
      // trimmed to the letter's side.
      const bool markLeft = (k->left + k->right) / 2 < (e.left + e.right) / 2;
      int paper = -1;
      if (markLeft) {
        for (int x = k->right + 1; x <= e.right && paper < 0; ++x)
          if (ink.Paper(x)) paper = x;
      } else {
        for (int x = k->left - 1; x >= e.left && paper < 0; --x)
          if (ink.Paper(x)) paper = x;
      }
      if (paper < 0 || !IsAsciiAlnum(TextOf(e))) {
        free = false;
        break;
      }
      (markLeft ? e.left : e.right) = paper;
    }
    if (!free) continue;
    Symbol mark = *k;
    mark.choices.resize(1);
    mark.wordStart = false;
    read.insert(std::find_if(read.begin(), read.end(), [&](const Symbol& e) { return e.left > mark.left; }),
                std::move(mark));
  }
}

}  // namespace

void MendLatinRun(std::vector<Symbol>& run, const PixBits& bits, int size, int top) {
  for (Symbol& s : run)
    for (Choice& c : s.choices) c.utf8 = FoldedToAscii(c.utf8);
  // What is not ASCII is no Latin, and a mark or a letter beside the same
  // letter whose ink all lies in its neighbours' boxes was read twice.
  const auto ownInk = [&](size_t i) {
    const Symbol& s = run[i];
    for (int x = s.left; x <= s.right; ++x) {
      bool inked = false;
      for (int y = s.top; y <= s.bottom && !inked; ++y) inked = bits.Black(x, y);
      if (!inked) continue;
      const bool shared = (i > 0 && x <= run[i - 1].right) || (i + 1 < run.size() && x >= run[i + 1].left);
      if (!shared) return true;
    }
    return false;
  };
  for (size_t i = 0; i < run.size();) {
    const auto same = [&](size_t j) {
      return j < run.size() && j != i && std::tolower(static_cast<unsigned char>(TextOf(run[j])[0])) ==
                                             std::tolower(static_cast<unsigned char>(TextOf(run[i])[0]));
    };
    const bool twice = (!IsAsciiAlnum(TextOf(run[i])) || same(i - 1) || same(i + 1)) && !ownInk(i);
    if (IsAscii(TextOf(run[i])) && !twice) {
      ++i;
      continue;
    }
    if (i + 1 < run.size()) run[i + 1].wordStart = run[i + 1].wordStart || run[i].wordStart;
    run.erase(run.begin() + static_cast<ptrdiff_t>(i));
  }
  // Two readings of one mark (a long dash read as "~-"): the surer stays.
  const auto dash = [](const std::string& t) { return OneOf(t, {"~", "-", "_"}); };
  for (size_t i = 1; i < run.size();) {
    Symbol& a = run[i - 1];
    const Symbol& b = run[i];
    const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
    const int narrower = std::min(a.right - a.left, b.right - b.left) + 1;
    if (overlap * 5 >= narrower * 3 && dash(TextOf(a)) && dash(TextOf(b))) {
      if (TextOf(a) == "~" || (TextOf(b) != "~" && a.choices.front().confidence < b.choices.front().confidence)) {
        const bool start = a.wordStart;
        a = b;
        a.wordStart = a.wordStart || start;
      }
      run.erase(run.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  const auto joined = [&](size_t i, size_t j) { return j < run.size() && !run[std::max(i, j)].wordStart; };
  for (size_t i = 0; i < run.size(); ++i) {
    std::string& text = run[i].choices.front().utf8;
    const std::string* before = i > 0 && joined(i - 1, i) ? &TextOf(run[i - 1]) : nullptr;
    const std::string* after = joined(i, i + 1) ? &TextOf(run[i + 1]) : nullptr;
    // A flat stroke about the middle of the x-height is a hyphen, whatever
    // it was read as; a tilde stays before a slash and beside digits.
    if (OneOf(text, {"~", "\"", "'", "`", "="})) {
      if (text == "~" && ((after && (*after == "/" || IsDigit(*after))) || (before && IsDigit(*before)))) continue;
      const BoxInk ink = InkOf(run[i], bits);
      const int middle = (ink.top + ink.bottom) / 2 - top;
      if (!ink.Empty() && ink.wander <= 1 && (ink.bottom - ink.top + 1) * 6 <= size &&
          (ink.right - ink.left + 1) * 6 >= size && middle * 20 >= size * 7 && middle * 20 <= size * 17)
        text = "-";
      continue;
    }
    // Letters whose small and capital forms differ in size alone: small
    // when their ink starts on the x-height.
    if (text.size() == 1 && std::strchr("COSUVWXZ", text[0]) != nullptr) {
      const BoxInk ink = InkOf(run[i], bits);
      if (!ink.Empty() && (ink.top - top) * 5 >= size) text[0] = static_cast<char>(std::tolower(text[0]));
      continue;
    }
    // One unbroken upright stroke is l among lower-case letters (and after
    // a dash), I among capitals, whatever the reader took it for.
    if (!OneOf(text, {"I", "|", "!", ")", "(", "i", "l", "]", "["}) || !IsUprightStroke(run[i], bits, size)) continue;
    if ((before && (IsLower(*before) || *before == "-")) || (after && IsLower(*after)))
      text = "l";
    else if ((before && IsUpper(*before)) || (after && IsUpper(*after)))
      text = "I";
  }
}

bool IsHangulSyllable(const std::string& utf8) {
  const auto c = win::SoleCodePoint(utf8);
  return c && *c >= 0xAC00 && *c <= 0xD7A3;
}

bool ReadLatinRuns(Reader& latin, const PagePicture& page, Line& line, OwnScript own) {
  std::vector<Symbol>& symbols = line.symbols;
  const size_t n = symbols.size();
  std::vector<Kind> kinds(n);
  std::vector<int> sizes;
  for (size_t i = 0; i < n; ++i) {
    kinds[i] = own(TextOf(symbols[i])) ? Kind::kOwn : IsMark(TextOf(symbols[i])) ? Kind::kMark : Kind::kOther;
    if (kinds[i] == Kind::kOwn) sizes.push_back(symbols[i].bottom - symbols[i].top + 1);
  }
  if (std::none_of(kinds.begin(), kinds.end(), [](Kind k) { return k == Kind::kOther; })) return true;
  const int size = sizes.size() >= 3 ? Median(sizes) : line.bottom - line.top + 1;
  // The CJK model's boxes now and then run on over the next characters: a
  // syllable is no wider than a character and a bit.
  for (size_t i = 0; i < n; ++i)
    if (kinds[i] == Kind::kOwn) symbols[i].right = std::min(symbols[i].right, symbols[i].left + size * 11 / 10);
  const PixBits bits(page.get());
  const LineInk ink(bits, std::max(0, line.left - size), std::max(0, line.top - size / 8),
                    std::min(page.Width() - 1, line.right + size), std::min(page.Height() - 1, line.bottom));
  // The syllables' top: the ink of a syllable reaches it.
  std::vector<int> tops;
  for (size_t i = 0; i < n; ++i)
    if (kinds[i] == Kind::kOwn) {
      const int t = ink.TopOf(symbols[i].left, symbols[i].right);
      if (t >= 0) tops.push_back(t);
    }
  const int top = tops.size() >= 3 ? Median(tops) : line.top;

  // A syllable over which the English model reads a letter that stands on
  // the x-height is Latin misread, when it sits beside a run.
  Line english;
  if (!latin.ReadLine(page, {line.left, line.top, line.right, line.bottom}, false, &english)) return false;
  std::vector<bool> doubtful(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (kinds[i] != Kind::kOwn) continue;
    const int left = symbols[i].left, right = symbols[i].right;
    for (const Symbol& e : english.symbols) {
      const int centre = (e.left + e.right) / 2;
      if (centre < left || centre > right || !IsXHeightLetter(TextOf(e))) continue;
      if (ink.OnXHeight(std::max(e.left, left), std::min(e.right, right), top, size)) doubtful[i] = true;
    }
  }
  // Runs: characters of neither script, widened over the marks and the
  // doubtful syllables that touch them (no word gap between), and over a
  // syllable between a run and a run or a doubtful syllable.
  std::vector<bool> inRun(n, false);
  for (size_t i = 0; i < n; ++i) inRun[i] = kinds[i] == Kind::kOther;
  const auto close = [&](size_t a, size_t b) { return (symbols[b].left - symbols[a].right) * 20 < size * 9; };
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < n; ++i) {
      if (inRun[i]) continue;
      const bool byLeft = i > 0 && inRun[i - 1] && close(i - 1, i);
      const bool byRight = i + 1 < n && inRun[i + 1] && close(i, i + 1);
      const bool leftOpen = i > 0 && (inRun[i - 1] || doubtful[i - 1]) && close(i - 1, i);
      const bool rightOpen = i + 1 < n && (inRun[i + 1] || doubtful[i + 1]) && close(i, i + 1);
      const bool between = (byLeft && rightOpen) || (byRight && leftOpen);
      if ((kinds[i] != Kind::kOwn || doubtful[i] || between) && (byLeft || byRight)) inRun[i] = grown = true;
    }
  }

  std::vector<Symbol> out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    if (!inRun[i]) {
      out.push_back(std::move(symbols[i++]));
      continue;
    }
    size_t end = i;
    while (end < n && inRun[end]) ++end;
    // The run's stretch of the line, cut out at paper and read alone.
    const int from = i > 0 ? ink.PaperNear(symbols[i - 1].right + 1, size / 4) : ink.Left();
    const int to = end < n ? ink.PaperNear(symbols[end].left - 1, size / 4) : ink.Right();
    std::vector<Symbol> read;
    if (to - from >= 2) {
      const int pad = size / 2, cutTop = std::max(0, line.top - size / 4);
      const int cutBottom = std::min(page.Height() - 1, line.bottom + size / 4);
      const int w = to - from + 1, h = cutBottom - cutTop + 1;
      std::unique_ptr<Pix, void (*)(Pix*)> cut(pixCreate(w + 2 * pad, h + 2 * pad, 1), [](Pix* p) { pixDestroy(&p); });
      if (!cut) return false;
      pixSetResolution(cut.get(), 300, 300);
      pixRasterop(cut.get(), pad, pad, w, h, PIX_SRC, page.get(), from, cutTop);
      std::vector<Line> lines;
      if (!latin.ReadPicture(cut.get(), &lines, true)) return false;
      for (Line& l : lines)
        for (Symbol& e : l.symbols) {
          e.left += from - pad;
          e.right += from - pad;
          e.top += cutTop - pad;
          e.bottom += cutTop - pad;
          read.push_back(std::move(e));
        }
    }
    if (std::any_of(read.begin(), read.end(), [](const Symbol& s) { return IsAsciiAlnum(TextOf(s)); })) {
      KeepOwnMarks(read, symbols.begin() + static_cast<ptrdiff_t>(i), symbols.begin() + static_cast<ptrdiff_t>(end), ink);
      MendLatinRun(read, bits, size, top);
      for (Symbol& s : read) out.push_back(std::move(s));
    } else {
      for (size_t k = i; k < end; ++k) out.push_back(std::move(symbols[k]));
    }
    i = end;
  }
  symbols = std::move(out);
  if (!symbols.empty()) symbols.front().wordStart = false;
  return true;
}

}  // namespace tesslines
